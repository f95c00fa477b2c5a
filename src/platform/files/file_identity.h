// What makes a file the same file whatever name reaches it: the volume that holds it and
// its index there (on POSIX its device and inode). The run's own files, the appended files'
// locks and the disk buffers know a file by it.
#pragma once

#include <cstdint>

namespace vornex {

struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace vornex
