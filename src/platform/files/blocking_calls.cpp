#include "platform/files/blocking_calls.h"

#include <fcntl.h>

#include "platform/files/dos_errors.h"

namespace vornex {

int cut_short() {
  errno = EINTR;
  return dos_fail(dos_error_of_errno(EINTR));
}

int open_retrying(const char* path, int flags, OnBreak on_break) {
  return call_retrying(on_break, [&] { return ::open(path, flags, 0666); });
}

}  // namespace vornex
