#include "papers/paper_writer.h"

#include "indexing/file_numbers.h"
#include "indexing/work_files.h"
#include "services/console.h"
#include "services/files.h"

namespace vornex {

namespace {

// Each question opens and closes the work files and the output file afresh. The disk
// buffers keep those handles, and the gathered writes, from one open to the next, so the
// opens per question cost little.
void write_question(int32_t position, int32_t question, std::string_view output_name) {
  IndexRecordBytes record_bytes;
  open_records(work_index_file_number, work_index_file_name, index_record_length);
  read_record(work_index_file_number, question, record_bytes);
  const IndexRecord record = decode_index_record(record_bytes);

  open_append(output_file_number, output_name);
  locate(8, 35);
  print_text("Question No. ");
  print_integer(position);
  end_line();
  write_text(output_file_number, "Question No. ");
  write_integer(output_file_number, position);
  end_file_line(output_file_number);
  close_file(output_file_number);

  open_records(work_data_file_number, work_data_file_name, question_line_length);
  open_append(output_file_number, output_name);
  QuestionLine line;
  for (int32_t k = record.first_record; k <= record.last_record; ++k) {
    read_record(work_data_file_number, k, line);
    write_text(output_file_number, text_of(line));
    end_file_line(output_file_number);
  }
  end_file_line(output_file_number);
  end_file_line(output_file_number);
  close_file(work_data_file_number);
  close_file(output_file_number);
  close_file(work_index_file_number);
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
  close_file(output_file_number);
  for (int32_t i = 1; i <= questions_per_test; ++i) write_question(i, table.slots[i], output_name);
}

}  // namespace vornex
