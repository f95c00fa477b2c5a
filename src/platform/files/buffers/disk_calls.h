// The system's calls the disk buffers make, one each, so that the buffers themselves make
// none: a file's facts, positioned reads and writes, the close, block reservations and their
// give-back, the writeback of what went out, the size the file has now and the largest file
// the process may write. Each is made once, or again only where a signal cut it short;
// failures are errno values, as everywhere in the disk buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files/file_identity.h"

namespace vornex {

// What the system tells of an open file.
struct FileFacts {
  FileIdentity identity;
  bool ordinary = false;  // an ordinary file, not a device, a FIFO, a socket or a folder
  int64_t size = 0;
  int64_t block = 4096;  // the file system's allocation unit
  // The file has its disk blocks up to its size: it has no holes.
  bool whole = false;
};
// The facts of the file open as `fd`; false with errno set when it cannot be examined.
bool file_facts(int fd, FileFacts& facts);

// The largest file this process may write.
int64_t file_size_limit();

// One read of up to `size` bytes at `offset` of `fd`, made again when a signal cuts it
// short: the count (0 at the end), or -1 with errno set.
int64_t read_at(int fd, uint8_t* data, std::size_t size, int64_t offset);
// One write of up to `size` bytes at `offset` of `fd`, not made again: the count the disk
// took, or -1 with errno set (EINTR too).
int64_t write_at(int fd, const uint8_t* data, std::size_t size, int64_t offset);
// Closes `fd`: false with errno set where the close reported a failure.
bool close_file(int fd);

// Reserves the blocks of [from, from + length) of `fd` without changing its size: false
// where the file system cannot or the disk has no room.
bool reserve_blocks(int fd, int64_t from, int64_t length);
// Gives back the blocks reserved past the end of `fd`, a file `size` long, by setting its
// size to what it is; nothing when the file is no longer `size` long (another program
// wrote past it). errno may change.
void give_back_blocks_past(int fd, int64_t size);

// Starts the disk's writeback of [from, from + length) of `fd`, without waiting; where the
// system has no such call, nothing.
void start_writeback(int fd, int64_t from, int64_t length);
// The size `fd` has now, or -1 with errno set.
int64_t size_now(int fd);

}  // namespace vornex
