// Where a raised error ends: the trap, or the one-line unhandled-error report.
//
// raise_error (services/errors.h) only notes the number and throws; the choice of what the
// user is told is made here, at the top, once the failing routines have been left. An error
// goes to the installed trap unless its number is fatal (241 and above), no trap is
// installed, or it was raised while the trap itself ran: those get the report instead.
#pragma once

#include <string_view>

namespace vornex {

// The trap's texts, each written as a line of its own: the three lines for a file not
// found (error 53), and the line for any other error, which the number follows.
inline constexpr std::string_view file_not_found_texts[] = {
    "The program cannot find this file.",
    "Please check that you have entered the file name correctly.",
    "Program Ended.",
};
inline constexpr std::string_view unexpected_error_text =
    "An Unexpected Error Has Occurred. Error No. is:";

using ErrorTrap = void (*)();

// `trap` (nullptr: none) receives the errors from now on; error_number() becomes 0.
void install_error_trap(ErrorTrap trap);

// Runs `body`; an error raised inside it goes to the trap or to the report, and either
// ends the program. Running out of memory counts as error 7; a break request that a file
// call met ends the program as a break does.
void run_under_error_trap(void (*body)());

// Writes "Error <n>[ at pgm-ctr: <position>]" on the next screen row, for error_number()
// and the position where it was raised, and ends the program with the error number as
// its exit status. Every end by an error also tells it in one line on standard error
// (driver/failure_line.h) where that is not the screen.
[[noreturn]] void report_unhandled_error();

// The program's trap: writes its texts for error_number() at the cursor and ends the
// program.
[[noreturn]] void error_trap();

}  // namespace vornex
