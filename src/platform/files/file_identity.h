// What makes a file the same file whatever name reaches it: the volume that holds it and
// its index there (on POSIX its device and inode; on Windows the volume's serial number and
// the file's id, which has 128 bits on ReFS). The run's own files, the appended files'
// locks and the disk buffers know a file by it.
#pragma once

#include <cstdint>

namespace vornex {

struct FileIdentity {
  uint64_t volume = 0;
  // The file's index on its volume, 128 bits: `index` its low half, `index_high` its high
  // half, 0 where the system's indexes have 64 bits.
  uint64_t index = 0;
  uint64_t index_high = 0;
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace vornex
