// The copy a channel keeps of some of its file's bytes, as the calls made them: a small
// file whole once it has been read, a window of a large one where a search read it, and a
// file's last bytes while writes continue it. Invariant: the copy holds exactly what the
// file would hold at its span if every gathered write had gone out; every write keeps it
// true or leaves it apart, and anything that drops writes, or opens the file a second
// time, forgets it. This is sound because the files that keep their channels are this
// run's alone while it runs.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/disk_channels.h"

namespace vornex {

// Keeps the copy true through a write of `size` bytes at `offset`. Nothing becomes known
// by a write alone, so files that are only written (the work files while they are filled)
// copy nothing.
void note_write(Channel& channel, int64_t offset, const uint8_t* data, std::size_t size);
// Reads from the disk the bytes around [offset, offset + wanted) into the copy: the whole
// file when it is small, otherwise a window from `offset`. Gathered writes in that span go
// out first. False with errno set on failure.
bool fetch_known(Channel& channel, int64_t offset, int64_t wanted);

// Reads at the channel's offset, from the copy when it holds the bytes; writes gathered
// before are seen. -1 with errno set when the disk read fails, or when gathered writes in
// the span read from the disk could not be written first.
ssize_t buffered_read(Channel& channel, uint8_t* data, std::size_t size);

}  // namespace vornex
