// The search of a file's tail for a byte (the output's end-of-text mark at every open).
// Invariant: it finds what one read of the span from the disk would, after every write
// gathered before it: in the copy the channel keeps (platform/files/buffers/cached_copy.h), which
// holds a written file's last bytes, or, for a file open twice at once, on the disk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files/buffers/disk_channels.h"

namespace vornex {

// The offset of the first `byte` among the `span` bytes from `from` (fewer at the file's
// end), or -1 in `found`; the channel's offset is left anywhere. False with errno set
// when the disk read fails.
bool buffered_find(Channel& channel, int64_t from, std::size_t span, uint8_t byte, int64_t& found);

}  // namespace vornex
