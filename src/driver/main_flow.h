// The program's main flow and the error trap that every run-time error reaches.
#pragma once

namespace vornex {

// VORNEX_VERSION_TEXT is the project's version, given by the build.
inline constexpr const char* banner_text = "Vornex Version " VORNEX_VERSION_TEXT;

// Banner, generation phase, removal of the work files, "Program Ended", two beeps, end.
// Never returns: every way out is end_program.
[[noreturn]] void run_main_flow();

// Writes the trap's texts for error_number() at the cursor and ends the program.
void error_trap();

// The whole program after its arguments: returns the exit status.
int run_program();

}  // namespace vornex
