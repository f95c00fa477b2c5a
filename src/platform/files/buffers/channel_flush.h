// A channel's gathered writes going out, and the failure order across channels.
// Invariant: what reaches the disk is what the calls asked for, in their order across
// every file. When a gathered block comes up short (an I/O error, a full disk), everything
// written after the failed byte, in this file or any other, is dropped, as if the program
// had stopped there; the files' kept copies then forget what they held. A write-behind
// file that another program changed stops the run before its block goes out, with
// errno_changed_elsewhere (ESTALE on POSIX) (platform/files/buffers/write_behind.h).
#pragma once

#include <cstddef>

#include "platform/files/buffers/disk_channels.h"

namespace vornex {

// Writes the gathered bytes of `channel` in one go. On a short write, the writes from the
// one that failed on are dropped here and in every other channel, and errno is set. `done`
// tells how many of the gathered bytes the disk took.
bool flush_channel(Channel& channel, std::size_t* done = nullptr);

}  // namespace vornex
