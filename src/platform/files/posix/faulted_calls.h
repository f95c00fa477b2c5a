// (POSIX files only) What a system call gives back where the fault seam fails it instead of
// letting it be made: -1 with the hook's errno set, as the system sets it, or 0 for a write
// that writes nothing.
#pragma once

#include <cerrno>
#include <cstdint>

#include "platform/files/fault_seam.h"

namespace vornex {

// The result of a write that the hook's `fault` takes the place of.
inline int64_t faulted_write(int fault) {
  if (fault == fault_writes_nothing) return 0;
  errno = fault;
  return -1;
}

// The result of any other call that the hook's `fault` fails.
inline int faulted_call(int fault) {
  errno = fault;
  return -1;
}

}  // namespace vornex
