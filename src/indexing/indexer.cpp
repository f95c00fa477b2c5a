#include "indexing/indexer.h"

#include <cstring>
#include <string_view>

#include "indexing/file_numbers.h"
#include "indexing/work_files.h"
#include "services/blank_text.h"
#include "services/console.h"
#include "services/files.h"

namespace vornex {

namespace {

constexpr int16_t bank_buffer_size = 128;

// The work files while the bank is indexed. Each is opened when it is first needed (the
// data file when the first question begins, the index file when the first question is
// closed), so a bank that gives no question leaves the files it never needed uncreated,
// and then stays open to the end of the bank. This run alone writes them, so the next
// free record of each is the one after the last this run wrote: the same records get the
// same bytes, in the same order, as if each file were opened afresh and its end looked up
// for every question.
struct WorkFileEnds {
  int32_t next_line = 0;   // the data file's next free record; 0 while it is not open
  int32_t next_index = 0;  // the index file's next free record; 0 while it is not open
};

int32_t next_data_record(WorkFileEnds& ends) {
  if (ends.next_line == 0) {
    ends.next_line =
        first_free_record(indexer_data_file_number, work_data_file_name, question_line_length);
  }
  return ends.next_line;
}

void add_index_record(WorkFileEnds& ends, const IndexRecord& record) {
  if (ends.next_index == 0) {
    ends.next_index =
        first_free_record(indexer_index_file_number, work_index_file_name, index_record_length);
  }
  if (uint8_t* const at =
          record_space(indexer_index_file_number, ends.next_index, index_record_length)) {
    const IndexRecordBytes bytes = encode_index_record(record);
    std::memcpy(at, bytes.data(), bytes.size());
  } else {
    write_record(indexer_index_file_number, ends.next_index, encode_index_record(record));
  }
  ++ends.next_index;
}

// A question line into record `record` of the data file: padded straight into the data
// file's gathered block where the write only continues it.
void write_question_line(int32_t record, std::string_view kept) {
  if (uint8_t* const at = record_space(indexer_data_file_number, record, question_line_length)) {
    put_question_line(kept, at);
  } else {
    write_record(indexer_data_file_number, record, to_question_line(kept));
  }
}

// The progress on row 4: "Processing line:" at the start of every question, and the count
// of bank lines read behind it, each time a line is counted. The count is kept as its
// text, which a line changes in its last digit or few.
//
// While the screen is shown only at the end (batch mode), only what the screen model holds
// then can be seen. Every count is written at the same place, and each is at least as long
// as the one before, so the last one covers all the cells the others wrote; and after the
// first question the label writes the same cells again, with the cursor left at the start
// of row 5 as every count leaves it. So the count is written on the screen model only when
// something else is about to be shown (the program's next screen text, a break, an error),
// and the label only once: the screen model then ends as it would with every line shown.
// This holds while the count fits on row 4 with room to spare and row 4 is not the bottom
// row; otherwise, and in live mode, every line is shown as it is counted. Each line still
// meets the check point of print_count: with a break or an arithmetic error waiting, the
// count shown so far is written first and the line then shown the whole way, which ends
// or raises at that check as before.
class LineProgress {
 public:
  LineProgress() : quiet_up_to_(largest_count_shown_at_end(count_row, count_col)) {}

  void begin_question() {
    if (label_shown_ && count_.value() <= quiet_up_to_ && !check_point_stops()) return;
    catch_up();
    locate(count_row, 1);
    print_text("Processing line:");
    end_line();
    label_shown_ = true;
  }

  void count_line() {
    if (count_.value() < quiet_up_to_ && !check_point_stops()) {
      count_.increment();
      behind_ = true;
      return;
    }
    catch_up();
    count_.increment();
    locate(count_row, count_col);
    print_count(count_);
    end_line();
  }

  // Writes the last count on the screen model, as its own print_count did, if it has not
  // been yet.
  void catch_up() {
    if (!behind_) return;
    behind_ = false;
    locate(count_row, count_col);
    write_characters(count_.text());
    end_line();
  }

 private:
  static constexpr int16_t count_row = 4;
  static constexpr int16_t count_col = 20;

  CountText count_;
  int64_t quiet_up_to_;  // the largest count written only when it shows; -1: none
  bool behind_ = false;  // the screen model shows an earlier count than count_
  bool label_shown_ = false;
};

void close_indexing_files() {
  close_file(indexer_data_file_number);
  close_file(indexer_index_file_number);
  close_file(bank_file_number);
  // The work files are written in large blocks; a disk that cannot take them is reported
  // here, before anything is asked.
  write_out_files();
}

void index_bank(std::string_view bank_name, LineProgress& progress) {
  open_text_input(bank_file_number, bank_name, bank_buffer_size);
  claim_work_files(bank_file_number);
  // Work files left by an earlier run that failed would add its questions to this one's.
  delete_work_file_if_present(work_data_file_name);
  delete_work_file_if_present(work_index_file_name);
  // A large bank makes large work files: their blocks are reserved from the start, and
  // their first megabyte is not written a block at a time.
  expect_copy_of(bank_file_number);

  WorkFileEnds ends;
  // Every later question begins after a line that was not the bank's last, so the bank's
  // end is looked for apart only before the first.
  if (at_end(bank_file_number)) {
    close_indexing_files();
    return;
  }
  for (;;) {
    progress.begin_question();
    int32_t r = next_data_record(ends);
    const int32_t start = r;
    for (;;) {
      bool last = false;
      const std::string_view line = question_line_text(read_line_view(bank_file_number, last));
      // Blanks pad the line to its 80 bytes, so it is blank when what it keeps is.
      const bool blank = is_blank(line);
      if (last) {
        // The last line of the bank: used unless blank, and the question it ends is kept
        // if it has any line.
        if (!blank) {
          progress.count_line();
          write_question_line(r++, line);
        }
        if (r > start) add_index_record(ends, IndexRecord{start, r - 1});
        close_indexing_files();
        return;
      }
      progress.count_line();
      if (blank) break;
      write_question_line(r++, line);
    }
    ends.next_line = r;
    add_index_record(ends, IndexRecord{start, r - 1});
  }
}

}  // namespace

void index_question_bank(std::string_view bank_name) {
  LineProgress progress;
  try {
    index_bank(bank_name, progress);
  } catch (...) {
    // What the error trap or the break shows next is the screen with the last count.
    progress.catch_up();
    throw;
  }
  progress.catch_up();
}

}  // namespace vornex
