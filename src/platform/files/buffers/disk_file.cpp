#include "platform/files/buffers/disk_file.h"

#include <sys/resource.h>

#include <limits>

namespace vornex {

int64_t file_size_limit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_FSIZE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<int64_t>::max();
  }
  return static_cast<int64_t>(r.rlim_cur);
}

DiskFile DiskFile::of(int fd, const struct stat& st) {
  DiskFile disk;
  disk.fd = fd;
  disk.device = st.st_dev;
  disk.inode = st.st_ino;
  disk.size = st.st_size;
  disk.block = st.st_blksize > 0 ? st.st_blksize : 4096;
  disk.size_limit = file_size_limit();
  if (st.st_blocks * 512 >= st.st_size) disk.allocated_end = round_up(st.st_size, disk.block);
  return disk;
}

}  // namespace vornex
