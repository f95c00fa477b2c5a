#include "papers/paper_writer.h"

#include <algorithm>

#include "indexing/file_numbers.h"
#include "indexing/work_files.h"
#include "services/console.h"
#include "services/files.h"
#include "services/integer_text.h"
#include "services/screen.h"

namespace vornex {

namespace {

constexpr std::string_view question_label = "Question No. ";

bool page_per_paper = false;

// The question's label and number on row 8. When the screen is shown only at the end and
// the label with the number ends before the row's last column (no wrap, no scroll to work
// out), the screen model gets only the last number shown: before anything else can show
// or change the screen (the next print, a break or a pending error at a check point, the
// paper's end, an error), it is written as its own prints would have left it. A question's
// number is never shorter than the one before it, so the last covers what the earlier ones
// wrote.
class QuestionProgress {
 public:
  QuestionProgress() : quiet_up_to_(largest_count_shown_at_end(label_row, count_col)) {}

  void show(const CountText& position) {
    if (position.value() <= quiet_up_to_ && !check_point_stops()) {
      shown_ = position;
      behind_ = true;
      return;
    }
    catch_up();
    locate(label_row, label_col);
    print_text(question_label);
    print_count(position);
    end_line();
  }

  // Writes the last number on the screen model, as its own prints did, if it has not been
  // yet.
  void catch_up() {
    if (!behind_) return;
    behind_ = false;
    locate(label_row, label_col);
    write_characters(question_label);
    write_characters(shown_.text());
    end_line();
  }

 private:
  static constexpr int16_t label_row = 8;
  static constexpr int16_t label_col = 35;
  static constexpr int count_col = label_col + static_cast<int>(question_label.size());

  CountText shown_;
  int64_t quiet_up_to_;  // the largest number written only when it shows; -1: none
  bool behind_ = false;  // the screen model shows an earlier number than shown_
};

// A paper keeps the work files and the output file open from its first question to its
// last. This run alone uses them meanwhile, so what a question reads is what a fresh open
// would read; and the output's position is looked up again wherever a fresh open of it
// would have found it, so every text lands where it would if the files were opened and
// closed around each question.
// Texts that follow one another in the file with nothing between them that could stop the
// run (a read, a break check) go out as one write of the same bytes: a full disk, a size
// limit or a failing write takes as much of it as it would of the texts written one by one,
// and raises the same error.
void write_question(const CountText& position, int32_t question, QuestionProgress& progress) {
  IndexRecordBytes record_bytes;
  read_record(work_index_file_number, question, record_bytes);
  const IndexRecord record = decode_index_record(record_bytes);

  // The label on row 8 and in the file: "Question No. " and the number.
  constexpr std::string_view label = question_label;
  resume_append(output_file_number);
  progress.show(position);

  // The lines, a dozen records at a time: one read of just their bytes from the work data
  // file, then one write of the lines with their ends (after the last line, the two blank
  // lines besides). A read of the disk is where the run can stop, so the lines read before
  // it are written before it, as line by line; a dozen is what a read of a large file took
  // before it needed the disk again.
  constexpr int32_t lines_per_read = 12;
  constexpr std::size_t line_out = question_line_length + 2;
  constexpr std::size_t label_room = 48;
  uint8_t records[lines_per_read * question_line_length];
  char text[label_room + lines_per_read * line_out + 4];
  char* const lines = text + label_room;
  const std::string_view number = position.text();
  char* first = lines - (label.size() + number.size() + 2);  // the label, just before the lines
  char* at = std::copy(label.begin(), label.end(), first);
  at = std::copy(number.begin(), number.end(), at);
  *at++ = '\r';
  *at++ = '\n';
  // At the file's clean end the label, which holds no end-of-text mark, leaves the position
  // where a reopen would put it, and the first read of the lines is all that lies between
  // it and them: the label then goes out with the first lines, and a read that fails
  // writes it before its error goes on. Anywhere else the label goes out first and the
  // position is looked up again.
  if (!append_end_is_clean(output_file_number)) {
    write_text(output_file_number, {first, static_cast<std::size_t>(lines - first)});
    resume_append(output_file_number);
    first = lines;
  }
  for (int32_t k = record.first_record; k <= record.last_record;) {
    const int32_t wanted = std::min(record.last_record - k + 1, lines_per_read);
    int32_t got = 0;
    try {
      got = read_records(work_data_file_number, k,
                         {records, static_cast<std::size_t>(wanted) * question_line_length});
    } catch (...) {
      if (first != lines)
        write_text(output_file_number, {first, static_cast<std::size_t>(lines - first)});
      throw;
    }
    at = lines;
    for (int32_t n = 0; n < got; ++n) {
      at = std::copy_n(reinterpret_cast<const char*>(records) + n * question_line_length,
                       question_line_length, at);
      *at++ = '\r';
      *at++ = '\n';
    }
    k += got;
    if (k > record.last_record) at = std::copy_n("\r\n\r\n", 4, at);
    write_text(output_file_number, {first, static_cast<std::size_t>(at - first)});
    first = lines;
  }
  if (record.first_record > record.last_record) {
    // No lines: the label, then the two blank lines.
    at = std::copy_n("\r\n\r\n", 4, lines);
    if (first != lines) {
      write_text(output_file_number, {first, static_cast<std::size_t>(at - first)});
    } else {
      end_file_line(output_file_number);
      end_file_line(output_file_number);
    }
  }
}

}  // namespace

void start_papers_on_new_pages(bool on) {
  page_per_paper = on;
}

void write_paper(int16_t paper_number, const SelectionTable& table, int32_t questions_per_test,
                 std::string_view output_name) {
  // The papers never go into a work file, which the normal end deletes, nor into the bank
  // or the file the final screen goes to.
  if (paper_number == 1) refuse_work_file_name(output_name);
  open_append(output_file_number, output_name);
  if (paper_number == 1) refuse_output_file(output_file_number);
  locate(8, 1);
  print_text("Generating Test Paper No. :");
  print_integer(paper_number);
  end_line();
  // A form feed that would start the file would only make an empty first page.
  if (page_per_paper && append_position(output_file_number) != 0) {
    write_text(output_file_number, "\f");
  }
  write_text(output_file_number, "Test Paper No. ");
  write_integer(output_file_number, paper_number);
  end_file_line(output_file_number);
  end_file_line(output_file_number);
  if (questions_per_test >= 1) {
    open_records(work_index_file_number, work_index_file_name, index_record_length);
    open_records(work_data_file_number, work_data_file_name, question_line_length);
  }
  // The question's number on the screen and in the file, kept as its text.
  CountText position;
  QuestionProgress progress;
  try {
    for (int32_t i = 1; i <= questions_per_test; ++i) {
      position.increment();
      write_question(position, table.slots[i], progress);
    }
  } catch (...) {
    // What the error trap or the break shows next is the screen with the last number.
    progress.catch_up();
    throw;
  }
  progress.catch_up();
  close_file(work_data_file_number);
  close_file(work_index_file_number);
  close_file(output_file_number);
}

}  // namespace vornex
