#include "papers/given_answers.h"

#include "indexing/work_files.h"
#include "platform/process/standard_handles.h"
#include "platform/process/text_output.h"
#include "platform/terminal/terminal.h"
#include "services/console.h"
#include "services/files.h"
#include "services/program_end.h"

namespace vornex {

GivenAnswers& given_answers() {
  static GivenAnswers the_answers;
  return the_answers;
}

void refuse_given_answer(std::string_view option, std::string_view value, std::string_view why) {
  // A refused answer comes after the indexing, which made the work files: nothing of the
  // run is left behind, as nothing of it was used. The files go while the run still holds
  // its folder, as at the normal end.
  delete_work_file_if_present(work_data_file_name);
  delete_work_file_if_present(work_index_file_name);
  // The screen first: on a terminal the line then stands below the last screen, not over it.
  flush_screen();
  close_display(screen().frame);
  std::string line = "vornex: ";
  line += option;
  line += ' ';
  line += value;
  line += ": ";
  line += why;
  line += '\n';
  write_all(standard_error, line);
  end_program(refused_answer_exit_status);
}

}  // namespace vornex
