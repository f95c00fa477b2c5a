#include "papers/paper_writer.h"

#include "indexing/file_numbers.h"
#include "indexing/work_files.h"
#include "services/console.h"
#include "services/files.h"
#include "services/progress_count.h"

namespace vornex {

namespace {

constexpr std::string_view question_label = "Question No. ";

bool page_per_paper = false;

// A paper holds the work files and the output file open from its first question to its
// last. This run alone uses them meanwhile, so what a question reads is what a fresh open
// would read; and the output's position is looked up again wherever a fresh open of it
// would have found it, so every text lands where it would if the files were opened and
// closed around each question.
void write_question(int32_t question, ProgressCount& progress) {
  IndexRecordBytes record_bytes;
  read_record(work_index_file_number, question, record_bytes);
  const IndexRecord record = decode_index_record(record_bytes);

  // The label on row 8 and in the file: "Question No. " and the number; then the lines,
  // and two empty lines.
  resume_append(output_file_number);
  progress.step();
  append_records_as_lines<question_line_length>(
      output_file_number, {question_label, progress.count().text()}, work_data_file_number,
      record.first_record, record.last_record, "\r\n\r\n");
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
  // The question's number on row 8, and in the file.
  ProgressCount progress(8, 35, question_label);
  try {
    for (int32_t i = 1; i <= questions_per_test; ++i) write_question(table.slots[i], progress);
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
