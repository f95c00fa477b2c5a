// Writes gathered in memory and sent to the file in large blocks. Invariant: a channel's
// gathered bytes are one run from `pending_start`, and they lie inside the blocks the file
// has: only a write that needs new disk blocks (or passes the file size limit) can find
// the disk full, and such a write goes out at once, with what its file gathered before it,
// after every file gave its reserved blocks back. So the disk fills at the same write,
// holding the same bytes, as if every write had gone out straight away, and that write
// reports it. A file that is synced at the end (the papers) gathers at most one block, so
// a run killed at any moment loses at most its last block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/disk_channels.h"

namespace vornex {

// Gathers the bytes when they continue the channel's gathered writes, inside the blocks
// the file has, with no copy kept to update and room left in the block: then nothing else
// is to be done and it returns true. Otherwise it does nothing and returns false. A write
// joins the one before it when no other file's write came between (they then fail or
// stand together against every other file's writes).
bool joined_write(Channel& channel, const uint8_t* data, std::size_t size);
// As joined_write, for bytes the caller makes in place: where they would be joined, room for
// them at the end of the gathered block, counted as written, which the caller fills at once
// and before any other call of the disk buffers; nullptr where they would not.
uint8_t* joined_space(Channel& channel, std::size_t size);
// The same for a file that goes to the disk a block at a time (write-behind): gathers the
// bytes when they continue its gathered writes (or start them at the channel's offset when
// none are waiting), lie inside the blocks the file has, continue its copy of its last
// bytes (or it keeps none) and leave room in the block; then nothing else is to be done and
// it returns true. Otherwise it does nothing and returns false, and the write takes the full
// path.
bool joined_block_write(Channel& channel, const uint8_t* data, std::size_t size);
// Gathers the bytes at the channel's offset. Returns how many the disk took: all of them
// unless a block written now came up short.
std::size_t buffered_write(Channel& channel, const uint8_t* data, std::size_t size);

}  // namespace vornex
