// The handles the program starts with, as DOS numbered them too: standard input, output and
// error. The calls that take a handle (text output, the file calls, the terminal) take
// these for the standard streams.
#pragma once

namespace vornex {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// Standard input, output and error that the caller closed are opened on the null device
// first, before any file of the run is opened: otherwise a work file would take the
// number of standard output, and the final screen would be written into it.
void open_standard_handles();

}  // namespace vornex
