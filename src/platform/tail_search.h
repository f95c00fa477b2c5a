// The search of a file's tail for a byte (the output's end-of-text mark at every open),
// with a memo of what was found clean. Invariant: the bytes at [searched_from,
// searched_to) hold no `searched_byte`; any write before `searched_to`, and anything that
// drops writes or opens the file a second time, forgets the memo, so a search that
// resumes inside it looks only at what was written since.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/disk_channels.h"

namespace vornex {

// The offset of the first `byte` among the `span` bytes from `from` (fewer at the file's
// end), or -1 in `found`; the channel's offset is left anywhere. A search that starts
// inside a span searched before looks only past it. False with errno set when the disk
// read fails.
bool buffered_find(Channel& channel, int64_t from, std::size_t span, uint8_t byte, int64_t& found);

}  // namespace vornex
