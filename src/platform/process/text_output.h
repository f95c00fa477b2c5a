// Text the program writes outside the screen: the lines on standard error, the reports of
// --check and the answers of --help and --version. Every byte a terminal would act on goes
// out as an escape (platform/byte_escapes), so that no name or line the text quotes can
// move the cursor, retitle the window or clear the screen. Nothing can report a failure of
// the lines on standard error any more, so they are made whole where the system allows and
// are otherwise lost; the answers on standard output are what the user asked for, so one
// not written ends the program with an error of its own.
#pragma once

#include <string_view>

namespace vornex {

// The exit status of an answer on standard output that could not be written all (the
// input/output error of sysexits.h): --help, --version, the report of --check.
inline constexpr int output_failed_exit_status = 74;

// Writes `text` to `fd` as it is shown, in one write where the system takes it whole,
// through short writes and interrupted calls; stops at the first write that fails. True
// when all of it was written; otherwise errno tells why (0 for a write that took nothing).
// A text with nothing to escape needs no memory.
bool write_all(int fd, std::string_view text);

}  // namespace vornex
