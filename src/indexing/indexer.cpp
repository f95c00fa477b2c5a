#include "indexing/indexer.h"

#include <string_view>

#include "indexing/file_numbers.h"
#include "indexing/work_files.h"
#include "services/console.h"
#include "services/files.h"

namespace vornex {

namespace {

constexpr int16_t bank_buffer_size = 128;

// The index file is opened and closed for every question, and the data file for every
// question's lines: the disk buffers keep the work files' handles and gathered writes from
// one open to the next, so an open costs little more than a lookup.
void add_index_record(const IndexRecord& record) {
  const int32_t q =
      first_free_record(indexer_work_file_number, work_index_file_name, index_record_length);
  close_file(indexer_work_file_number);
  open_records(indexer_work_file_number, work_index_file_name, index_record_length);
  write_record(indexer_work_file_number, q, encode_index_record(record));
  close_file(indexer_work_file_number);
}

// Counts one more line and shows the count. The count is kept as its text, which a line
// changes in its last digit or few.
void show_line_count(CountText& line_count) {
  line_count.increment();
  locate(4, 20);
  print_count(line_count);
  end_line();
}

}  // namespace

void index_question_bank(std::string_view bank_name) {
  CountText line_count;
  open_text_input(bank_file_number, bank_name, bank_buffer_size);
  claim_work_files(bank_file_number);
  // Work files left by an earlier run that failed would add its questions to this one's.
  delete_work_file_if_present(work_data_file_name);
  delete_work_file_if_present(work_index_file_name);

  while (!at_end(bank_file_number)) {
    locate(4, 1);
    print_text("Processing line:");
    end_line();
    int32_t r =
        first_free_record(indexer_work_file_number, work_data_file_name, question_line_length);
    const int32_t start = r;
    for (;;) {
      const QuestionLine line = to_question_line(read_line_view(bank_file_number));
      const bool blank = is_blank(text_of(line));
      if (at_end(bank_file_number)) {
        // The last line of the bank: used unless blank, and the question it ends is kept
        // if it has any line.
        if (!blank) {
          show_line_count(line_count);
          write_record(indexer_work_file_number, r++, line);
        }
        close_file(indexer_work_file_number);
        if (r > start) add_index_record(IndexRecord{start, r - 1});
        close_file(bank_file_number);
        write_out_files();
        return;
      }
      show_line_count(line_count);
      if (blank) break;
      write_record(indexer_work_file_number, r++, line);
    }
    close_file(indexer_work_file_number);
    add_index_record(IndexRecord{start, r - 1});
  }
  close_file(indexer_work_file_number);
  close_file(bank_file_number);
  // The work files are written in large blocks; a disk that cannot take them is reported
  // here, before anything is asked.
  write_out_files();
}

}  // namespace vornex
