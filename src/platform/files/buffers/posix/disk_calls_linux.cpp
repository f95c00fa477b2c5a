// The one call of the disk buffers that is Linux's own: fallocate, which reserves blocks
// without changing the file's size (POSIX's posix_fallocate grows it, which readers see).
#include <fcntl.h>

#include <cerrno>

#include "platform/files/buffers/disk_calls.h"

namespace vornex {

bool reserve_blocks(int fd, int64_t from, int64_t length) {
  int result;
  do {
    result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, from, length);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace vornex
