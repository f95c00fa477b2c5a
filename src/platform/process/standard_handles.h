// The handles the program starts with, as DOS numbered them too: standard input, output and
// error. The calls that take a handle (text output, the file calls, the terminal) take
// these for the standard streams.
#pragma once

namespace vornex {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

}  // namespace vornex
