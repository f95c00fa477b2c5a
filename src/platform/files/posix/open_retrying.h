// (POSIX implementation files only) The one open that a signal may cut short, made again
// as call_retrying says (platform/files/blocking_calls.h).
#pragma once

#include "platform/files/blocking_calls.h"

namespace vornex {

// ::open of `path` with `flags` (new files get mode 0666 less the umask), made again as
// call_retrying says: the descriptor, or -1 with errno set.
int open_retrying(const char* path, int flags, OnBreak on_break);

}  // namespace vornex
