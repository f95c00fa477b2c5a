#include "papers/paper_writer.h"

#include <algorithm>

#include "indexing/file_numbers.h"
#include "indexing/work_files.h"
#include "services/console.h"
#include "services/files.h"
#include "services/number_text.h"

namespace vornex {

namespace {

// A paper keeps the work files and the output file open from its first question to its
// last. This run alone uses them meanwhile, so what a question reads is what a fresh open
// would read; and the output's position is looked up again wherever a fresh open of it
// would have found it, so every text lands where it would if the files were opened and
// closed around each question.
// Texts that follow one another in the file with nothing between them that could stop the
// run (a read, a break check) go out as one write of the same bytes: a full disk, a size
// limit or a failing write takes as much of it as it would of the texts written one by one,
// and raises the same error.
void write_question(const CountText& position, int32_t question) {
  IndexRecordBytes record_bytes;
  read_record(work_index_file_number, question, record_bytes);
  const IndexRecord record = decode_index_record(record_bytes);

  // The label on row 8 and in the file: "Question No. " and the number.
  constexpr std::string_view label = "Question No. ";
  resume_append(output_file_number);
  locate(8, 35);
  print_text(label);
  print_count(position);
  end_line();
  char text[question_line_length + 8];
  std::size_t length = label.size();
  std::copy(label.begin(), label.end(), text);
  const std::string_view number = position.text();
  std::copy(number.begin(), number.end(), text + length);
  length += number.size();
  text[length++] = '\r';
  text[length++] = '\n';
  write_text(output_file_number, {text, length});

  resume_append(output_file_number);
  QuestionLine line;
  for (int32_t k = record.first_record; k <= record.last_record; ++k) {
    read_record(work_data_file_number, k, line);
    // The line and its end; after the last line, the two blank lines besides.
    const std::string_view line_text = text_of(line);
    std::copy(line_text.begin(), line_text.end(), text);
    length = line_text.size();
    const int ends = k == record.last_record ? 3 : 1;
    for (int e = 0; e < ends; ++e) {
      text[length++] = '\r';
      text[length++] = '\n';
    }
    write_text(output_file_number, {text, length});
  }
  if (record.first_record > record.last_record) {
    end_file_line(output_file_number);
    end_file_line(output_file_number);
  }
}

}  // namespace

void write_paper(int16_t paper_number, const SelectionTable& table, int32_t questions_per_test,
                 std::string_view output_name) {
  // The papers never go into a work file, which the normal end deletes.
  if (paper_number == 1) refuse_work_file_name(output_name);
  open_append(output_file_number, output_name);
  if (paper_number == 1) refuse_work_file(output_file_number);
  locate(8, 1);
  print_text("Generating Test Paper No. :");
  print_integer(paper_number);
  end_line();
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
  for (int32_t i = 1; i <= questions_per_test; ++i) {
    position.increment();
    write_question(position, table.slots[i]);
  }
  close_file(work_data_file_number);
  close_file(work_index_file_number);
  close_file(output_file_number);
}

}  // namespace vornex
