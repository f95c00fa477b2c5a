#include "platform/files/buffers/channel_reads.h"

#include <algorithm>
#include <cerrno>

#include "platform/files/buffers/channel_flush.h"

namespace vornex {

namespace {

// Copies `size` bytes at the channel's offset out of the copy, which holds them.
int64_t read_copy(Channel& c, uint8_t* data, int64_t size) {
  std::copy_n(c.copy.at(c.offset), size, data);
  c.offset += size;
  return size;
}

}  // namespace

bool fetch_known(Channel& c, int64_t offset, int64_t wanted) {
  int64_t from = 0;
  int64_t to = 0;
  CachedCopy::span_to_fetch(c.size(), offset, wanted, from, to);
  if (!c.gathered.empty() && to > c.gathered.start() && from < c.gathered.end() &&
      !flush_channel(c)) {
    return false;
  }
  return c.copy.fetch(c.disk.fd, from, to);
}

int64_t buffered_read(Channel& c, uint8_t* data, std::size_t size) {
  // Most reads of a small file (a question's index record and lines) lie inside the copy,
  // which lies inside the file: all of them is there.
  const int64_t end = c.offset + static_cast<int64_t>(size);
  if (c.copy.holds(c.offset, end) && size > 0) return read_copy(c, data, end - c.offset);
  if (c.offset >= c.size()) return 0;  // past the end: nothing to ask the disk for
  const int64_t wanted = std::min(static_cast<int64_t>(size), c.size() - c.offset);
  const bool inside_known = c.copy.holds(c.offset, c.offset + wanted);
  // A small file is answered from its copy, read whole first. A large one is read where it
  // is asked, as much as is asked, straight into the caller's memory: its reads jump about
  // (a question's few lines at a time), and anything read besides would be copied for
  // nothing.
  if (c.copy.kept() && (inside_known || CachedCopy::keeps_whole(c.size()))) {
    if (!inside_known && !fetch_known(c, c.offset, wanted)) return -1;
    if (c.offset < c.copy.start() || c.offset >= c.copy.end()) return 0;
    return read_copy(c, data, std::min(wanted, c.copy.end() - c.offset));
  }
  if (!c.gathered.empty() && end > c.gathered.start() && !flush_channel(c)) return -1;
  const int64_t n = read_at(c.disk.fd, data, size, c.offset);
  if (n > 0) c.offset += n;
  return n;
}

}  // namespace vornex
