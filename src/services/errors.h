// Run-time errors.
//
// Every failure anywhere is an error number handed to raise_error, which never
// returns: it unwinds by exception to the trap that the driver installed, or, for
// fatal numbers and errors with no trap to go to, writes the one-line unhandled
// error report and ends the program (services/program_end.h).
#pragma once

#include <cstdint>

#include "services/source_position.h"

namespace vornex {

// An error on its way to the trap. Only run_under_error_trap catches it.
struct RaisedError {
  int16_t number;
};

using ErrorTrap = void (*)();

// The number of an arithmetic error that happened but was not raised yet; 0 if none.
extern int16_t pending_arithmetic_error;

// Records `n` as the error being handled and passes control to the trap (or to the
// unhandled-error report). A pending arithmetic error is raised in its place.
[[noreturn]] void raise_error(int16_t n, SourcePosition where = SourcePosition::current());

void install_error_trap(ErrorTrap trap);
int16_t error_number();

// Runs `body`; an error raised inside it reaches the installed trap, which ends the
// program. Running out of memory counts as error 7.
void run_under_error_trap(void (*body)());

// Writes "Error <n>[ at pgm-ctr: <position>]" on the next screen row and ends the
// program with the error number as its exit status.
[[noreturn]] void report_unhandled_error();

// Error numbers for the platform's file-call failure codes and device failure codes.
int16_t map_dos_error(int dos_code);
int16_t map_critical_error(int critical_code);

// The stable number of a source position: the line number in the last five decimal
// digits, a hash of the file's base name above them (see errors.cpp).
uint32_t program_position_of(const SourcePosition& where);

// Back to the state at program start (no trap, nothing pending). For tests.
void reset_error_state();

}  // namespace vornex
