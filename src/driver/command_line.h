// The command line: the program takes no arguments, only options. --seed N holds the
// papers' clock at tick N for the run; --help and --version answer on standard output
// without touching the screen; anything else is a usage error.
#pragma once

#include "platform/process/text_output.h"

namespace vornex {

// Exit statuses of the command line's own answers (and output_failed_exit_status).
inline constexpr int usage_exit_status = 2;

// Answers the command line when it asks for something other than a run. Returns the
// exit status then, or -1 when the program is to run.
int answer_command_line(int argc, char** argv);

}  // namespace vornex
