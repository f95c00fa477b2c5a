#include "platform/files/posix/open_retrying.h"

#include <fcntl.h>

namespace vornex {

int open_retrying(const char* path, int flags, OnBreak on_break) {
  return call_retrying(on_break, [&] { return ::open(path, flags, 0666); });
}

}  // namespace vornex
