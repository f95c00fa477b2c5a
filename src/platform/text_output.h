// Text the program writes outside the screen: the lines on standard error and the reports
// of --check. Mostly nothing can report a failure of these writes any more, so they are
// made whole where the system allows and are otherwise lost; the report of --check is its
// answer, so a report not written ends it with an error of its own.
#pragma once

#include <string_view>

namespace vornex {

// The exit status of an answer on standard output that could not be written all (the
// input/output error of sysexits.h): --help, --version, the report of --check.
inline constexpr int output_failed_exit_status = 74;

// Writes the whole `text` to `fd`, through short writes and interrupted calls; stops at
// the first write that fails. False when not all of it was written: errno then says why,
// or is 0 when a write took nothing.
bool write_all(int fd, std::string_view text);

}  // namespace vornex
