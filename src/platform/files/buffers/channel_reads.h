// Reads through a channel: from the cached copy when it holds the bytes
// (platform/files/buffers/cached_copy.h), a small file read whole into it first; a large one, or
// one open twice at once, from the disk where it is asked, straight into the caller's memory.
// Invariant: a read sees every write gathered before it, as one read of the disk after every write
// had gone out would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files/buffers/disk_channels.h"

namespace vornex {

// Reads from the disk the bytes around [offset, offset + wanted) into the copy: the whole
// file when it is small, otherwise a window from `offset`. Gathered writes in that span go
// out first. False with errno set on failure.
bool fetch_known(Channel& channel, int64_t offset, int64_t wanted);

// Reads at the channel's offset, from the copy when it holds the bytes; writes gathered
// before are seen. -1 with errno set when the disk read fails, or when gathered writes in
// the span read from the disk could not be written first.
int64_t buffered_read(Channel& channel, uint8_t* data, std::size_t size);

}  // namespace vornex
