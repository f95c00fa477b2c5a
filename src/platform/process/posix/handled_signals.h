// (POSIX implementation files only) The signals whose handlers set flags, to block around a
// wait for input so that none comes between the look at the flags and the wait.
#pragma once

#include <signal.h>

namespace vornex {

sigset_t handled_signals();

}  // namespace vornex
