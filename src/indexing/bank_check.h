// The bank check: reads a question bank exactly as a run indexes it and tells, one finding
// a line in the form FILE:LINE: message, what a run would lose or make of it that its
// writer may not mean, then one summary line. It writes no work file and takes no lock.
#pragma once

#include <string_view>

namespace vornex {

// Exit statuses of the check: no finding, and findings. A bank that a run could not read
// gives the run's error number, a blank name error 64, and a report that could not be
// written output_failed_exit_status (platform/process/text_output.h).
inline constexpr int check_clean_status = 0;
inline constexpr int check_findings_status = 1;

// Checks the bank `name` (as a run would open it, from the current folder), writes the
// findings and the summary to standard output and any error to standard error, and
// returns the exit status.
int check_bank(std::string_view name);

}  // namespace vornex
