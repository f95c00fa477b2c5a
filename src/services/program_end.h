// The program's end. end_program is the single way out: it closes the files, gives the
// terminal back and unwinds to main with the exit status.
#pragma once

#include <string_view>

namespace vornex {

// The program is ending; main returns `status`. Only main catches it.
struct ProgramEnded {
  int status;
};

// Exit status of an end by a break request (Ctrl+C or a terminating signal).
inline constexpr int break_exit_status = 130;
// Exit status of a batch run whose final screen standard output would not take (EX_IOERR),
// when the run itself ended well.
inline constexpr int screen_not_written_status = 74;

// Closes every open file, gives the terminal back and ends with `status`. A status of 0
// becomes the error number of a file that could not be written out or closed, or, in
// batch mode, screen_not_written_status when the final screen could not be written; either
// is also told in one line on standard error. `failure_line`, one line with its line end
// or empty, is written on standard error once the terminal is given back, unless
// standard error is the terminal the screen is drawn on: a script reads there why the run
// failed.
[[noreturn]] void end_program(int status, std::string_view failure_line = {});

}  // namespace vornex
