#include "platform/files/buffers/gathered_writes.h"

#include <cstring>

#include "platform/files/buffers/channel_flush.h"
#include "platform/files/buffers/channel_release.h"

namespace vornex {

namespace {

// Whether a write of `size` bytes at the channel's offset only adds its bytes: every check
// of buffered_write would let it through with nothing else to do.
[[gnu::always_inline]] inline bool joins(const Channel& c, std::size_t size) {
  return size != 0 && c.gathered.takes(c.offset) && c.copy.continued_by(c.offset) &&
         may_wait(c.disk, c.gathered, c.offset + static_cast<int64_t>(size), size);
}

// Adds `size` bytes at the channel's offset, which the gathered block takes and the kept
// copy notes: where the caller puts them.
[[gnu::always_inline]] inline uint8_t* gather(Channel& c, const uint8_t* data, std::size_t size) {
  if (data != nullptr && !c.copy.empty()) c.copy.note_write(c.offset, data, size);
  uint8_t* const at = c.gathered.add(c.offset, size, disk_buffers().write_clock);
  c.offset += static_cast<int64_t>(size);
  return at;
}

}  // namespace

bool joined_write(Channel& c, const uint8_t* data, std::size_t size) {
  if (!joins(c, size)) return false;
  std::memcpy(gather(c, data, size), data, size);
  return true;
}

uint8_t* joined_space(Channel& c, std::size_t size) {
  // The bytes are not there yet, so the copy cannot take them: only a channel that keeps
  // none makes them in place.
  if (!c.copy.empty() || !joins(c, size)) return nullptr;
  return gather(c, nullptr, size);
}

std::size_t buffered_write(Channel& c, const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (!c.gathered.takes(c.offset) && !flush_channel(c)) return 0;
  // A write past the file's blocks first reserves the next ones; when that cannot be done,
  // the write goes out at once, with no blocks reserved anywhere. A file that goes to the
  // disk a block at a time (the papers) reserves nothing: its writes go out at every block
  // either way, and blocks reserved past a file's end cost dear when they are given back
  // and when the file is deleted.
  const int64_t end = c.offset + static_cast<int64_t>(size);
  c.reservation.reserve(disk_buffers().reservations, c.disk, c.size(), end);
  const bool waits = may_wait(c.disk, c.gathered, end, size);
  if (!c.disk.holds(end) && !give_back_all_blocks()) return 0;
  const std::size_t start = c.gathered.size();
  std::memcpy(gather(c, data, size), data, size);
  // The gathered writes cannot fail for want of room, so when they go out does not
  // matter; a write that may goes out now.
  if (!waits) {
    std::size_t done = 0;
    if (!flush_channel(c, &done)) return done > start ? done - start : 0;
  }
  return size;
}

}  // namespace vornex
