#include "indexing/indexer.h"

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
  write_record(indexer_index_file_number, ends.next_index, encode_index_record(record));
  ++ends.next_index;
}

// Counts one more line and shows the count. The count is kept as its text, which a line
// changes in its last digit or few.
void show_line_count(CountText& line_count) {
  line_count.increment();
  locate(4, 20);
  print_count(line_count);
  end_line();
}

void close_indexing_files() {
  close_file(indexer_data_file_number);
  close_file(indexer_index_file_number);
  close_file(bank_file_number);
  // The work files are written in large blocks; a disk that cannot take them is reported
  // here, before anything is asked.
  write_out_files();
}

}  // namespace

void index_question_bank(std::string_view bank_name) {
  CountText line_count;
  open_text_input(bank_file_number, bank_name, bank_buffer_size);
  claim_work_files(bank_file_number);
  // Work files left by an earlier run that failed would add its questions to this one's.
  delete_work_file_if_present(work_data_file_name);
  delete_work_file_if_present(work_index_file_name);

  WorkFileEnds ends;
  while (!at_end(bank_file_number)) {
    locate(4, 1);
    print_text("Processing line:");
    end_line();
    int32_t r = next_data_record(ends);
    const int32_t start = r;
    for (;;) {
      const QuestionLine line = to_question_line(read_line_view(bank_file_number));
      const bool blank = is_blank(text_of(line));
      if (at_end(bank_file_number)) {
        // The last line of the bank: used unless blank, and the question it ends is kept
        // if it has any line.
        if (!blank) {
          show_line_count(line_count);
          write_record(indexer_data_file_number, r++, line);
        }
        if (r > start) add_index_record(ends, IndexRecord{start, r - 1});
        close_indexing_files();
        return;
      }
      show_line_count(line_count);
      if (blank) break;
      write_record(indexer_data_file_number, r++, line);
    }
    ends.next_line = r;
    add_index_record(ends, IndexRecord{start, r - 1});
  }
  close_indexing_files();
}

}  // namespace vornex
