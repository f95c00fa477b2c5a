// The copy a channel keeps of some of its file's bytes, as the calls made them: a small
// file whole once it has been read, a window of a large one where a search read it, and a
// file's last bytes while writes continue it. Invariant: the copy holds exactly what the
// file would hold at its span if every gathered write had gone out; every write keeps it
// true or leaves it apart, and anything that drops writes forgets it. A file open twice at
// once keeps no copy from then on, since the other handle's writes would not be seen
// there. This is sound because the files that keep their channels are this run's alone
// while it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornex {

class CachedCopy {
 public:
  bool empty() const { return bytes_.empty(); }
  int64_t start() const { return start_; }
  int64_t end() const { return start_ + static_cast<int64_t>(bytes_.size()); }
  // Whether the copy holds the bytes of [from, to), which is not empty.
  bool holds(int64_t from, int64_t to) const { return from >= start_ && to <= end(); }
  // Whether a write at `offset` leaves nothing to do here but to continue the copy.
  bool continued_by(int64_t offset) const { return bytes_.empty() || offset == end(); }
  // Where the copy holds the byte at `offset`, which it holds.
  const uint8_t* at(int64_t offset) const { return bytes_.data() + (offset - start_); }
  // Whether a copy may be kept at all (not once the file is open twice at once).
  bool kept() const { return kept_; }

  // The span a read at `offset` of `wanted` bytes of a file `size` long fetches: the
  // whole file when it is small, otherwise a window from `offset`.
  static void span_to_fetch(int64_t size, int64_t offset, int64_t wanted, int64_t& from,
                            int64_t& to);
  // Whether reads of a file `size` long are answered from a copy of the whole file.
  static bool keeps_whole(int64_t size);

  // Keeps the copy true through a write of `size` bytes at `offset`. Nothing becomes known
  // by a write alone, so files that are only written (the work files while they are
  // filled) copy nothing.
  void note_write(int64_t offset, const uint8_t* data, std::size_t size);
  // Reads [from, to) of the file open as `fd` into the copy (fewer bytes where the disk
  // holds fewer). False with errno set, and the copy forgotten, when the read fails.
  bool fetch(int fd, int64_t from, int64_t to);
  // The copy no longer says what the file holds.
  void forget() { bytes_.clear(); }
  // The file is open twice at once: no copy from now on.
  void stop() {
    forget();
    kept_ = false;
  }

 private:
  // Keeps the copy of a written file to its last bytes or so: a file's end is what a later
  // open searches, and the copy must not grow with the file.
  void trim();

  int64_t start_ = 0;
  std::vector<uint8_t> bytes_;
  bool kept_ = true;
};

}  // namespace vornex
