#include "platform/files/buffers/tail_search.h"

#include <cstring>

#include "platform/files/buffers/channel_reads.h"

namespace vornex {

bool buffered_find(Channel& c, int64_t from, std::size_t span, uint8_t byte, int64_t& found) {
  found = -1;
  const int64_t to = std::min(c.size(), from + static_cast<int64_t>(span));
  if (from >= to) return true;
  if (!c.copy.kept()) {
    // Another handle writes the file too: its bytes are read from the disk.
    uint8_t chunk[256];
    c.offset = from;
    while (c.offset < to) {
      const int64_t start = c.offset;
      const auto want = static_cast<std::size_t>(std::min<int64_t>(sizeof chunk, to - start));
      const int64_t n = buffered_read(c, chunk, want);
      if (n < 0) return false;
      if (n == 0) return true;
      const void* const mark = std::memchr(chunk, byte, static_cast<std::size_t>(n));
      if (mark != nullptr) {
        found = start + (static_cast<const uint8_t*>(mark) - chunk);
        return true;
      }
    }
    return true;
  }
  if (!c.copy.holds(from, to) && !fetch_known(c, from, to - from)) return false;
  // The disk may hold less than the size says: only the bytes it has are searched.
  if (from < c.copy.start() || from >= c.copy.end()) return true;
  const int64_t end = std::min(to, c.copy.end());
  const uint8_t* const first = c.copy.at(from);
  const void* const mark = std::memchr(first, byte, static_cast<std::size_t>(end - from));
  if (mark != nullptr) found = from + (static_cast<const uint8_t*>(mark) - first);
  return true;
}

}  // namespace vornex
