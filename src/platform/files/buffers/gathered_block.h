// The bytes a channel has gathered and not yet written, and the rule for when a write may
// wait among them. Invariant: the gathered bytes are one run from `start()`, made of
// writes each known by its sequence among all gathered writes of the process, and writes
// of one file with no other file's write between them count as one: they fail or stand
// together against every other file's writes.
//
// The rule: a write may wait when it cannot find the disk full (it ends inside the blocks
// the file has and under its size limit, platform/files/buffers/disk_file.h) and leaves the block
// short of its most. Every write that breaks it goes out at once, with what waited before it, so
// the disk fills at the same write, holding the same bytes, as if every write had gone out
// straight away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/files/buffers/byte_block.h"
#include "platform/files/buffers/disk_file.h"

namespace vornex {

// Gathered writes reach the file when this many bytes are waiting.
inline constexpr std::size_t gathered_most = 256 * 1024;

class GatheredBlock {
 public:
  // One gathered write, or several in a row of the same file.
  struct Write {
    uint64_t sequence;  // order among all gathered writes of the process
    std::size_t end;    // one past its last byte in the block
  };

  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }
  const uint8_t* data() const { return bytes_.data(); }
  int64_t start() const { return start_; }
  int64_t end() const { return start_ + static_cast<int64_t>(bytes_.size()); }
  const std::vector<Write>& writes() const { return writes_; }

  // Whether a write at `offset` adds to the block: nothing waits, or it continues them.
  bool takes(int64_t offset) const { return bytes_.empty() || offset == end(); }
  // Whether `size` more bytes leave the block short of its most.
  bool has_room(std::size_t size) const { return bytes_.size() + size < most_; }
  // The most the block gathers before it goes out: a file that goes to the disk a block at
  // a time gathers one; a file written straight through, none (0).
  void gather_at_most(std::size_t most) { most_ = most; }

  // Room for `size` more bytes written at `offset`, which the block takes: where the caller
  // puts them, at once. `clock` is the sequence of the process's latest gathered write
  // (never 0); a write of another sequence than this block's last is a write of its own.
  [[gnu::always_inline]] uint8_t* add(int64_t offset, std::size_t size, uint64_t& clock) {
    if (bytes_.empty()) start_ = offset;
    uint8_t* const at = bytes_.extend(size);
    if (last_ == clock) {
      writes_.back().end = bytes_.size();
    } else {
      last_ = ++clock;
      writes_.push_back(Write{last_, bytes_.size()});
    }
    return at;
  }

  // The sequence of the first write that the disk did not take whole, of which it took the
  // first `written` bytes of the block (fewer than all of them).
  uint64_t first_short(std::size_t written) const;
  // Drops every write that came after write `sequence`.
  void drop_after(uint64_t sequence);
  // The block went out.
  void clear();

 private:
  int64_t start_ = 0;
  ByteBlock bytes_;
  std::vector<Write> writes_;
  uint64_t last_ = 0;  // the sequence of the block's last write; 0: it holds none
  std::size_t most_ = gathered_most;
};

// The rule for every write, fast or slow: whether a write of `size` bytes to `disk`, ending at
// `end`, may wait in `gathered`.
inline bool may_wait(const DiskFile& disk, const GatheredBlock& gathered, int64_t end,
                     std::size_t size) {
  return disk.holds(end) && gathered.has_room(size);
}

}  // namespace vornex
