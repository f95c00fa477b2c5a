#include "platform/files/buffers/disk_file.h"

namespace vornex {

DiskFile DiskFile::of(int fd, const FileFacts& facts) {
  DiskFile disk;
  disk.fd = fd;
  disk.identity = facts.identity;
  disk.size = facts.size;
  disk.block = facts.block;
  disk.size_limit = file_size_limit();
  if (facts.whole) disk.allocated_end = round_up(facts.size, disk.block);
  return disk;
}

}  // namespace vornex
