// The channels of the disk buffers, each one object made of parts that own their fields,
// and the process's one record of them. Invariant: every buffered handle has exactly one
// channel, and `buffered_channel` of a handle is that channel (the index by handle is
// rebuilt whenever a channel comes or goes, which is also when channels move).
//
// The parts, each with its rule in its own header: the file as the disk holds it
// (disk_file), the gathered block and the rule for when a write may wait (gathered_block),
// the block reservation (block_reservations), the cached copy of the file's bytes
// (cached_copy) and write-behind (write_behind). The channel itself holds where the next
// transfer goes and how a close keeps it (held_handles); it passes its offset to the part
// that needs it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/buffers/block_reservations.h"
#include "platform/files/buffers/cached_copy.h"
#include "platform/files/buffers/disk_file.h"
#include "platform/files/buffers/gathered_block.h"
#include "platform/files/buffers/write_behind.h"

namespace vornex {

// How a channel is kept across closes (platform/files/buffers/held_handles.h).
struct HandleKeeping {
  std::string name;  // as the program opened it, with `access`: what a reopen finds it by
  int access = 0;
  bool keep = false;  // a close keeps the channel
  bool held = false;  // closed by the program, still open here
  uint64_t last_use = 0;
};

struct Channel {
  DiskFile disk;
  HandleKeeping handle;
  int64_t offset = 0;  // where the next transfer goes
  GatheredBlock gathered;
  BlockReservation reservation;
  CachedCopy copy;
  WriteBehind behind;

  // The file's size with the gathered writes.
  int64_t size() const {
    return gathered.empty() ? disk.size : std::max(disk.size, gathered.end());
  }
  // The file is open through another handle too: from now on every write goes straight
  // through, in the order the program writes, and the channel keeps no copy, no reserved
  // block and no handle across a close. Nothing is gathered when this is called.
  void write_straight_through();
  // The file is synced before the run ends: it goes to the disk a block at a time, handed
  // to the disk's writeback as it goes, and reserves nothing.
  void write_behind();
};

// Everything of the disk buffers that is the process's and not one channel's.
struct DiskBuffers {
  // Every channel, kept or open.
  std::vector<Channel> channels;
  // Each handle's channel, by handle, or null: every file call looks its handle up, so the
  // lookup does not scan.
  std::vector<Channel*> by_handle;
  // The sequence of the latest gathered write of the process
  // (platform/files/buffers/gathered_block.h); it starts past 0, which no write has.
  uint64_t write_clock = 1;
  // Held handles' closes, in order (platform/files/buffers/held_handles.h).
  uint64_t use_clock = 0;
  ReservationRule reservations;
};
DiskBuffers& disk_buffers();

// Adds a channel for its handle; the channels may move.
void add_channel(Channel channel);
// Removes the channel at `index`, whose handle is closed; the channels may move.
void remove_channel(std::size_t index);
std::size_t index_of(const Channel& channel);

// A buffered handle's channel, found once for each file call; nullptr for any other
// handle.
Channel* buffered_channel(int handle);
bool is_buffered(int handle);

}  // namespace vornex
