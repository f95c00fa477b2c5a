// Run-time errors.
//
// Every failure anywhere is an error number handed to raise_error, which notes the number
// and the place it was raised and throws: the failing operation and every routine then
// active are abandoned. What the user is told, and how the program ends, is chosen at the
// top, by the driver (driver/error_trap.h): the trap's texts, or for fatal numbers and
// errors with no trap to go to, the one-line unhandled-error report.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/source_position.h"

namespace vornex {

// An error on its way to the driver, which alone catches it (tests catch it too).
struct RaisedError {
  int16_t number;
};

// A break request that a file call met (a wait that the break cut short), on its way to
// the driver, which ends the program there as a break at a check point does.
struct BreakRequested {};

// The number of an arithmetic error that happened but was not raised yet; 0 if none.
extern int16_t pending_arithmetic_error;

// Notes `n` as the error being handled, and the program position of `where`, then throws
// RaisedError. A pending arithmetic error is raised in its place. The error concerns no
// file that is known.
[[noreturn]] void raise_error(int16_t n, SourcePosition where = SourcePosition::current());

// As raise_error, for an error that concerns the file or folder `name` (as the program
// named it); `dos_code` is the DOS code of the failed call, 0 when the program refused the
// file itself, output_is_an_input when it refused an output that is the bank or the file
// standard output goes to. A pending arithmetic error raised in its place concerns no file.
inline constexpr int output_is_an_input = -1;
[[noreturn]] void raise_file_error(int16_t n, std::string_view name, int dos_code = 0,
                                   SourcePosition where = SourcePosition::current());

// What the error being handled concerns: the file or folder's name (empty when none is
// known) and the DOS code of the failed call (0: none).
struct ErrorSubject {
  std::string_view name;
  int dos_code = 0;
};
ErrorSubject error_subject();

// The number of the error being handled; 0 before the first one and after
// forget_error_number.
int16_t error_number();
void forget_error_number();

// The program position noted by the last raise_error; 0 if none.
uint32_t raised_error_position();

// The error number of a failed file call's DOS code.
int16_t map_dos_error(int dos_code);

// The stable number of a source position: the line number in the last five decimal
// digits, a hash of the file's base name above them (see errors.cpp).
uint32_t program_position_of(const SourcePosition& where);

// Back to the state at program start (nothing noted, nothing pending). For tests.
void reset_error_state();

}  // namespace vornex
