// A channel's writes, gathered in memory and sent to the file in large blocks, by the rule
// of platform/files/buffers/gathered_block.h: a write that may find the disk full (it needs new
// disk blocks or passes the file size limit) goes out at once, with what its file gathered before
// it, after every file gave its reserved blocks back; so does a write that fills the block. A file
// that is synced at the end (the papers) gathers at most one block, so a run killed at any moment
// loses at most its last block.
//
// The fast paths take a write that only adds its bytes: the rule lets it wait, it
// continues what the channel gathered (or starts it), and it leaves the cached copy apart or
// continues it. Every other write takes buffered_write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files/buffers/disk_channels.h"

namespace vornex {

// Gathers the bytes at the channel's offset when that is all there is to do, and returns
// true; otherwise it does nothing and returns false.
bool joined_write(Channel& channel, const uint8_t* data, std::size_t size);
// As joined_write, for bytes the caller makes in place: where they would be joined, room for
// them at the end of the gathered block, counted as written, which the caller fills at once
// and before any other call of the disk buffers; nullptr where they would not.
uint8_t* joined_space(Channel& channel, std::size_t size);
// Gathers the bytes at the channel's offset. Returns how many the disk took: all of them
// unless a block written now came up short.
std::size_t buffered_write(Channel& channel, const uint8_t* data, std::size_t size);

}  // namespace vornex
