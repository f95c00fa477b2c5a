#include "platform/kept_copy.h"

#include <unistd.h>

#include <cerrno>

#include "platform/write_out.h"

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

// Keeps the known bytes of a written file to its last `tail_kept` or so: a file's end is
// what a later open searches, and the copy must not grow with the file.
void trim_known(Channel& c) {
  if (c.known.size() <= 2 * tail_kept) return;
  const std::size_t drop = c.known.size() - tail_kept;
  c.known.erase(c.known.begin(), c.known.begin() + static_cast<std::ptrdiff_t>(drop));
  c.known_start += static_cast<int64_t>(drop);
}

}  // namespace

// A write apart from the known bytes leaves them true as they are; one that overlaps or
// continues them joins them.
void note_write(Channel& c, int64_t offset, const uint8_t* data, std::size_t size) {
  const int64_t end = offset + static_cast<int64_t>(size);
  if (c.known.empty() || offset > c.known_end() || end < c.known_start) return;
  if (offset == c.known_end()) {
    c.known.insert(c.known.end(), data, data + size);
  } else if (offset >= c.known_start && end <= c.known_end()) {
    std::copy_n(data, size, c.known.begin() + (offset - c.known_start));
  } else {
    // Overlapping one end or both: the union of the two is one run of bytes.
    const int64_t start = std::min(offset, c.known_start);
    std::vector<uint8_t> merged(static_cast<std::size_t>(std::max(end, c.known_end()) - start));
    std::copy(c.known.begin(), c.known.end(), merged.begin() + (c.known_start - start));
    std::copy_n(data, size, merged.begin() + (offset - start));
    c.known.swap(merged);
    c.known_start = start;
  }
  trim_known(c);
}

bool fetch_known(Channel& c, int64_t offset, int64_t wanted) {
  const int64_t size = c.size();
  const bool whole = size <= read_whole_up_to;
  const int64_t from = whole ? 0 : offset;
  const int64_t to = whole ? size : std::min(size, offset + std::max(wanted, search_window));
  if (!c.pending.empty() && to > c.pending_start && from < c.pending_end() && !write_out(c)) {
    return false;
  }
  c.known.resize(static_cast<std::size_t>(to - from));
  c.known_start = from;
  std::size_t got = 0;
  while (got < c.known.size()) {
    const ssize_t n = ::pread(c.fd, c.known.data() + got, c.known.size() - got,
                              static_cast<off_t>(from + static_cast<int64_t>(got)));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0) {
      c.known.clear();
      return false;
    } else {
      break;  // the file is shorter on disk than its size says
    }
  }
  c.known.resize(got);
  return true;
}

ssize_t buffered_read(Channel& c, uint8_t* data, std::size_t size) {
  // Most reads of a small file (a question's index record and lines) lie inside the copy,
  // which lies inside the file: all of them is there.
  const int64_t end = c.offset + static_cast<int64_t>(size);
  if (!c.direct && c.offset >= c.known_start && end <= c.known_end() && size > 0) {
    std::copy_n(c.known.begin() + (c.offset - c.known_start), size, data);
    c.offset = end;
    return static_cast<ssize_t>(size);
  }
  if (c.offset >= c.size()) return 0;  // past the end: nothing to ask the disk for
  const int64_t wanted = std::min(static_cast<int64_t>(size), c.size() - c.offset);
  const bool inside_known = c.offset >= c.known_start && c.offset + wanted <= c.known_end();
  // A small file is answered from its copy, read whole first. A large one is read where it
  // is asked, as much as is asked, straight into the caller's memory: its reads jump about
  // (a question's few lines at a time), and anything read besides would be copied for
  // nothing.
  if (!c.direct && (inside_known || c.size() <= read_whole_up_to)) {
    if (!inside_known && !fetch_known(c, c.offset, wanted)) return -1;
    if (c.offset < c.known_start || c.offset >= c.known_end()) return 0;
    const int64_t n = std::min(wanted, c.known_end() - c.offset);
    std::copy_n(c.known.begin() + (c.offset - c.known_start), n, data);
    c.offset += n;
    return static_cast<ssize_t>(n);
  }
  if (!c.pending.empty() && c.offset + static_cast<int64_t>(size) > c.pending_start &&
      !write_out(c)) {
    return -1;
  }
  ssize_t n;
  do {
    n = ::pread(c.fd, data, size, static_cast<off_t>(c.offset));
  } while (n < 0 && errno == EINTR);
  if (n > 0) c.offset += n;
  return n;
}

}  // namespace vornex
