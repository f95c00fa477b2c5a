// The error numbers that the services raise, named for what they mean. The numbers are
// what the user sees ("Error No. is: 53") and what the program's exit status carries.
#pragma once

#include <cstdint>

namespace vornex {

// An argument out of range: a place off the screen, a record length below 1, an empty name
// to delete, a negative count of tones.
inline constexpr int16_t error_argument_out_of_range = 5;
// A real that does not fit a 16-bit integer, or a number that has no number text.
inline constexpr int16_t error_overflow = 6;
inline constexpr int16_t error_out_of_memory = 7;
// A line longer than 32,750 characters.
inline constexpr int16_t error_line_too_long = 15;
inline constexpr int16_t error_file_not_open = 52;
inline constexpr int16_t error_file_not_found = 53;
// An operation the file's mode or its device does not allow.
inline constexpr int16_t error_bad_file_mode = 54;
inline constexpr int16_t error_file_already_open = 55;
// A write that a character device took only in part.
inline constexpr int16_t error_device_fault = 57;
// A record transfer longer than the record length.
inline constexpr int16_t error_bad_record_length = 59;
// A write that a disk file took only in part.
inline constexpr int16_t error_disk_full = 61;
// A line read with nothing left to read.
inline constexpr int16_t error_input_past_end = 62;
// A record number below 1, or a record offset beyond 32 bits.
inline constexpr int16_t error_bad_record_number = 63;
// A file name that is empty or holds "*" or "?".
inline constexpr int16_t error_bad_file_name = 64;
// Access refused: a file another run holds, or one of the work files where the run would
// delete or write into it.
inline constexpr int16_t error_permission_denied = 70;
// Numbers from here on are fatal: they go to the unhandled-error report, never to the trap.
inline constexpr int16_t first_fatal_error = 241;
// A serial port named as the question bank.
inline constexpr int16_t error_serial_port_not_supported = 244;

}  // namespace vornex
