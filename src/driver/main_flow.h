// The program's main flow: banner, generation phase, clean-up and end, under the error trap.
#pragma once

namespace vornex {

// VORNEX_VERSION_TEXT is the project's version, given by the build.
inline constexpr const char* banner_text = "Vornex Version " VORNEX_VERSION_TEXT;

// Banner, generation phase, removal of the work files, "Program Ended", two beeps, end.
// Never returns: every way out is end_program.
[[noreturn]] void run_main_flow();

// The whole program after its arguments: returns the exit status.
int run_program();

}  // namespace vornex
