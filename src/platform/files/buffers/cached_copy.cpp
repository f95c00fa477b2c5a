#include "platform/files/buffers/cached_copy.h"

#include <algorithm>
#include <cerrno>

#include "platform/files/buffers/disk_calls.h"

namespace vornex {

namespace {

// A file no larger than this is read whole at its first read and then read from memory;
// a larger one is read as each call asks. A search of a large file's tail reads at least
// `search_window` bytes.
constexpr int64_t read_whole_up_to = 4 * 1024 * 1024;
constexpr int64_t search_window = 1024;
// The bytes at a file's end that stay known after its writes, so that a search of its tail
// at the next open asks nothing of the disk.
constexpr std::size_t tail_kept = 4096;

}  // namespace

void CachedCopy::span_to_fetch(int64_t size, int64_t offset, int64_t wanted, int64_t& from,
                               int64_t& to) {
  const bool whole = keeps_whole(size);
  from = whole ? 0 : offset;
  to = whole ? size : std::min(size, offset + std::max(wanted, search_window));
}

bool CachedCopy::keeps_whole(int64_t size) {
  return size <= read_whole_up_to;
}

void CachedCopy::trim() {
  if (bytes_.size() <= 2 * tail_kept) return;
  const std::size_t drop = bytes_.size() - tail_kept;
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(drop));
  start_ += static_cast<int64_t>(drop);
}

// A write apart from the known bytes leaves them true as they are; one that overlaps or
// continues them joins them.
void CachedCopy::note_write(int64_t offset, const uint8_t* data, std::size_t size) {
  const int64_t end = offset + static_cast<int64_t>(size);
  if (bytes_.empty() || offset > this->end() || end < start_) return;
  if (offset == this->end()) {
    bytes_.insert(bytes_.end(), data, data + size);
  } else if (offset >= start_ && end <= this->end()) {
    std::copy_n(data, size, bytes_.begin() + (offset - start_));
  } else {
    // Overlapping one end or both: the union of the two is one run of bytes.
    const int64_t first = std::min(offset, start_);
    std::vector<uint8_t> merged(static_cast<std::size_t>(std::max(end, this->end()) - first));
    std::copy(bytes_.begin(), bytes_.end(), merged.begin() + (start_ - first));
    std::copy_n(data, size, merged.begin() + (offset - first));
    bytes_.swap(merged);
    start_ = first;
  }
  trim();
}

bool CachedCopy::fetch(int fd, int64_t from, int64_t to) {
  bytes_.resize(static_cast<std::size_t>(to - from));
  start_ = from;
  std::size_t got = 0;
  while (got < bytes_.size()) {
    const int64_t n =
        read_at(fd, bytes_.data() + got, bytes_.size() - got, from + static_cast<int64_t>(got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0) {
      bytes_.clear();
      return false;
    } else {
      break;  // the file is shorter on disk than its size says
    }
  }
  bytes_.resize(got);
  return true;
}

}  // namespace vornex
