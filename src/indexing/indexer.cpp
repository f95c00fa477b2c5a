#include "indexing/indexer.h"

#include <string>

#include "indexing/work_files.h"
#include "services/console.h"
#include "services/files.h"
#include "services/line_editor.h"

namespace vornex {

namespace {

constexpr int16_t bank_file = 2;
constexpr int16_t work_file = 1;
constexpr int16_t bank_buffer_size = 128;

std::string ask_bank_name() {
  for (;;) {
    locate(3, 1);
    std::string name = prompt_line("Test Questions file name :");
    if (!is_blank(name)) return name;
  }
}

void add_index_record(const IndexRecord& record) {
  const int32_t q = first_free_record(work_file, work_index_file_name, index_record_length);
  close_file(work_file);
  open_records(work_file, work_index_file_name, index_record_length);
  write_record(work_file, q, encode_index_record(record));
  close_file(work_file);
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

void index_question_bank() {
  CountText line_count;
  const std::string bank_name = ask_bank_name();
  open_text_input(bank_file, bank_name, bank_buffer_size);
  claim_work_files(bank_file);
  // Work files left by an earlier run that failed would add its questions to this one's.
  delete_work_file_if_present(work_data_file_name);
  delete_work_file_if_present(work_index_file_name);

  while (at_end(bank_file) == false_value) {
    locate(4, 1);
    print_text("Processing line:");
    end_line();
    int32_t r = first_free_record(work_file, work_data_file_name, question_line_length);
    const int32_t start = r;
    for (;;) {
      const QuestionLine line = to_question_line(read_line(bank_file));
      const bool blank = is_blank(text_of(line));
      if (at_end(bank_file) != false_value) {
        // The last line of the bank: used unless blank, and the question it ends is kept
        // if it has any line.
        if (!blank) {
          show_line_count(line_count);
          write_record(work_file, r++, line);
        }
        close_file(work_file);
        if (r > start) add_index_record(IndexRecord{start, r - 1});
        close_file(bank_file);
        write_out_files();
        return;
      }
      show_line_count(line_count);
      if (blank) break;
      write_record(work_file, r++, line);
    }
    close_file(work_file);
    add_index_record(IndexRecord{start, r - 1});
  }
  close_file(work_file);
  close_file(bank_file);
  // The work files are written in large blocks; a disk that cannot take them is reported
  // here, before anything is asked.
  write_out_files();
}

}  // namespace vornex
