// The end for want of memory, wherever the error trap cannot take it: before the program
// has started, "Program too big" on standard output with no line end and status 1; once a
// run or a check has started, one line on standard error and status 7. std::terminate is
// taken over from the first step of main, before the command line is read, because a throw
// that finds no memory for its exception ends there: the end is then this one, never an
// abort.
#pragma once

namespace vornex {

inline constexpr int too_big_exit_status = 1;
inline constexpr int out_of_memory_exit_status = 7;

// The terminal as the user had it, for an end that cannot go through end_program: its
// modes, the default colours and a visible cursor. Needs no memory.
void give_terminal_back();

// Makes std::terminate end the program as memory that ran out does, after giving the
// terminal back; a terminate for any other reason still aborts.
void take_over_terminate();

// From now on memory that runs out is error 7 of the run or the check, no longer
// "Program too big".
void note_program_started();

// Writes the line of an end for want of memory, which needs no memory, and gives the exit
// status.
int report_out_of_memory();

}  // namespace vornex
