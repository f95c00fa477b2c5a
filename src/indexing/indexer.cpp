#include "indexing/indexer.h"

#include <string_view>

#include "indexing/bank_lines.h"
#include "indexing/file_numbers.h"
#include "indexing/work_files.h"
#include "services/console.h"
#include "services/files.h"
#include "services/progress_count.h"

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

void write_index_record(WorkFileEnds& ends, const IndexRecord& record) {
  if (ends.next_index == 0) {
    ends.next_index =
        first_free_record(indexer_index_file_number, work_index_file_name, index_record_length);
  }
  write_record(indexer_index_file_number, ends.next_index, encode_index_record(record));
  ++ends.next_index;
}

// The progress on row 4: "Processing line:" at the start of every question, and the count
// of bank lines read behind it (services/progress_count.h), a step each time a line is
// counted. After the first question the label writes the same cells again, with the cursor
// left at the start of row 5 as every count leaves it, so while the count may wait the
// label is written only once.
class LineProgress {
 public:
  void begin_question() {
    if (label_shown_ && count_.may_wait()) return;
    count_.catch_up();
    locate(count_row, 1);
    print_text("Processing line:");
    end_line();
    label_shown_ = true;
  }
  void count_line() { count_.step(); }
  void catch_up() { count_.catch_up(); }

 private:
  static constexpr int16_t count_row = 4;

  ProgressCount count_{count_row, 20, {}};
  bool label_shown_ = false;
};

// What indexing does with the bank's questions (indexing/bank_lines.h): each line is
// counted on row 4, except a blank last line; each line of a question is padded into the
// next record of the data file; each question closed by a blank line gets its index
// record, and the last question one if it has any line.
class QuestionsIndexed {
 public:
  explicit QuestionsIndexed(LineProgress& progress) : progress_(progress) {}

  void begin_question() {
    progress_.begin_question();
    next_ = first_ = next_data_record(ends_);
  }
  void take_line(const BankLine& line) {
    progress_.count_line();
    write_padded_record<question_line_length>(indexer_data_file_number, next_++, line.cut);
  }
  // A blank last line is no line of the bank's as the count shows it.
  void take_blank_line(const BankLine& line) {
    if (!line.last) progress_.count_line();
  }
  void end_question(const BankLine& line) {
    ends_.next_line = next_;
    if (!line.last || next_ > first_) write_index_record(ends_, IndexRecord{first_, next_ - 1});
  }

 private:
  LineProgress& progress_;
  WorkFileEnds ends_;
  int32_t first_ = 0;  // the data file's record of the question's first line
  int32_t next_ = 0;   // the data file's record of the question's next line
};

void close_indexing_files() {
  close_file(indexer_data_file_number);
  close_file(indexer_index_file_number);
  close_file(bank_file_number);
  // The work files are written in large blocks; a disk that cannot take them is reported
  // here, before anything is asked.
  release_disk_buffers();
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

  QuestionsIndexed questions(progress);
  read_bank_questions(bank_file_number, questions);
  close_indexing_files();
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
