// The channels of the disk buffers and their table. Invariant: every buffered handle has
// exactly one channel, and `buffered_channel` of a handle is that channel (the index by
// handle is rebuilt whenever a channel comes or goes, which is also when channels move).
// Each channel also holds the state its other parts keep (gathered writes, reservations,
// the kept copy, write-behind); each part states its own rule in its header.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_block.h"

namespace vornex {

// One gathered write, or several in a row of the same file with no other file's write
// between them (they fail or stand together against every other file's writes).
struct Write {
  uint64_t sequence;  // order among all gathered writes of the process
  std::size_t end;    // one past its last byte in `pending`
};

struct Channel {
  int fd = -1;
  std::string name;  // as the program opened it, with `access`: what a reopen finds it by
  int access = 0;
  dev_t device = 0;
  ino_t inode = 0;
  bool keep = false;    // a close keeps the channel
  bool kept = false;    // closed by the program, still open here
  bool direct = false;  // the file is open twice at once: writes go straight through
  uint64_t last_use = 0;
  int64_t offset = 0;     // where the next transfer goes
  int64_t disk_size = 0;  // the file's size on disk
  // Up to here the file has its disk blocks: writing there cannot find the disk full.
  int64_t allocated_end = 0;
  // Blocks past the file's end may be reserved for it up to here (0: none are), including
  // any that a reservation which failed took before it failed.
  int64_t reserved_to = 0;
  int64_t block = 4096;    // the file system's allocation unit
  int64_t size_limit = 0;  // the largest file this process may write
  int64_t pending_start = 0;
  ByteBlock pending;
  std::vector<Write> writes;
  // A copy of the file's bytes at [known_start, known_start + known.size()) as the
  // program's calls made them (gathered writes included): reads inside it need no disk.
  int64_t known_start = 0;
  std::vector<uint8_t> known;
  // The file is synced before the run ends: what has gone out up to `handed_to` has been
  // handed to the disk's writeback already.
  bool write_behind = false;
  int64_t handed_to = 0;

  int64_t pending_end() const { return pending_start + static_cast<int64_t>(pending.size()); }
  int64_t size() const { return pending.empty() ? disk_size : std::max(disk_size, pending_end()); }
  int64_t known_end() const { return known_start + static_cast<int64_t>(known.size()); }
  // The copy no longer says what the file holds.
  void forget_copy() { known.clear(); }
};

// Every channel, kept or open.
std::vector<Channel>& all_channels();
// Adds a channel for its handle; the channels may move.
void add_channel(Channel channel);
// Removes the channel at `index`, whose handle is closed; the channels may move.
void remove_channel(std::size_t index);
std::size_t index_of(const Channel& channel);

// A buffered handle's channel, found once for each file call; nullptr for any other
// handle.
Channel* buffered_channel(int handle);
bool is_buffered(int handle);

void buffered_seek(Channel& channel, int64_t offset);
// The file's size with the gathered writes.
int64_t buffered_size(const Channel& channel);
// The file's device and inode, as they were when the channel was made.
dev_t buffered_device(const Channel& channel);
ino_t buffered_inode(const Channel& channel);

// `offset` rounded up to a whole number of `block`s.
int64_t round_up(int64_t offset, int64_t block);
// The largest file this process may write (RLIMIT_FSIZE).
int64_t file_size_limit();

}  // namespace vornex
