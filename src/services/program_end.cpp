#include "services/program_end.h"

#include <string>

#include "platform/process/standard_handles.h"
#include "platform/process/text_output.h"
#include "platform/terminal/terminal.h"
#include "services/files.h"
#include "services/screen.h"

namespace vornex {

namespace {

// One line on standard error, for what the screen can no longer show.
void report_on_standard_error(std::string line) {
  line += '\n';
  write_all(standard_error, line);
}

}  // namespace

void end_program(int status, std::string_view failure_line) {
  // The terminal first, so the user has it back whatever the files do. The normal end has
  // written out and closed everything before "Program Ended"; what fails only here can no
  // longer reach the screen, so it goes to standard error and makes the status its error
  // number.
  sync_display(screen().frame);
  const bool screen_on_errors = standard_error_shows_screen();
  close_display(screen().frame);
  // The screen said it already where the user reads it; elsewhere the line tells a script.
  if (!failure_line.empty() && !screen_on_errors) write_all(standard_error, failure_line);
  const int16_t lost = close_all_files();
  if (lost != 0 && status == 0) {
    status = lost;
    report_on_standard_error("vornex: Error " + std::to_string(lost) +
                             " while closing files: the files may not hold all that was written");
  }
  if (!display_is_live() && display_output_failed()) {
    report_on_standard_error("vornex: the final screen could not be written to standard output");
    if (status == 0) status = screen_not_written_status;
  }
  throw ProgramEnded{status};
}

}  // namespace vornex
