// The file under a channel as the disk holds it: its handle and identity, its size, how far
// it has its disk blocks and the largest file this process may write. Invariant: a write
// that ends inside the blocks the file has and under its size limit cannot find the disk
// full; the blocks only grow, but when reserved blocks are given back.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/files/buffers/disk_calls.h"
#include "platform/files/file_identity.h"

namespace vornex {

// `offset` rounded up to a whole number of `block`s.
inline int64_t round_up(int64_t offset, int64_t block) {
  return (offset + block - 1) / block * block;
}

struct DiskFile {
  int fd = -1;
  FileIdentity identity;
  int64_t size = 0;  // the file's size on disk
  // Up to here the file has its disk blocks: writing there cannot find the disk full.
  int64_t allocated_end = 0;
  int64_t block = 4096;    // the file system's allocation unit
  int64_t size_limit = 0;  // the largest file this process may write

  // The file open as `fd`, as `facts` describe it. A file with fewer blocks than its size
  // has holes: no write into it is taken as safe.
  static DiskFile of(int fd, const FileFacts& facts);

  // Whether a write that ends at `end` cannot find the disk full.
  bool holds(int64_t end) const { return end <= allocated_end && end <= size_limit; }
  // Whether the file has its blocks up to its end, when it is `size` long with what waits to
  // go out: only such a file's blocks can be reserved, so holes in a sparse file stay holes.
  bool whole_up_to(int64_t size) const { return allocated_end >= round_up(size, block); }
  // The disk took the bytes up to `end`.
  void took(int64_t end) {
    size = std::max(size, end);
    allocated_end = std::max(allocated_end, round_up(end, block));
  }
  // Blocks are reserved for the file up to `end`.
  void reserved(int64_t end) { allocated_end = end; }
  // The blocks past the file's end were given back.
  void gave_back() { allocated_end = round_up(size, block); }
  // The size limit may have been lowered since the file was opened.
  void renew_size_limit() { size_limit = file_size_limit(); }
};

}  // namespace vornex
