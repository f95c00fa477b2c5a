#include "platform/gathered_writes.h"

#include <cstring>

#include "platform/block_reservations.h"
#include "platform/kept_copy.h"
#include "platform/write_out.h"

namespace vornex {

namespace {

// Gathered writes reach the file when this many bytes are waiting.
constexpr std::size_t block_size = 256 * 1024;
uint64_t write_sequence = 0;

}  // namespace

namespace {

// Whether `size` bytes at the channel's offset only continue its gathered writes: every
// check of buffered_write would let them through with nothing else to do.
[[gnu::always_inline]] inline bool joins(const Channel& c, std::size_t size) {
  const int64_t end = c.offset + static_cast<int64_t>(size);
  return !c.pending.empty() && c.offset == c.pending_end() && end <= c.allocated_end &&
         end <= c.size_limit && c.known.empty() && !c.direct && !c.write_behind &&
         c.pending.size() + size < block_size;
}

// The `size` bytes just added to the gathered block are a write of their own, or part of
// the last one when no other file's write came between (they fail or stand together).
[[gnu::always_inline]] inline void note_joined(Channel& c, std::size_t size) {
  if (c.writes.back().sequence == write_sequence) {
    c.writes.back().end = c.pending.size();
  } else {
    c.writes.push_back(Write{++write_sequence, c.pending.size()});
  }
  c.offset += static_cast<int64_t>(size);
}

}  // namespace

bool joined_write(Channel& c, const uint8_t* data, std::size_t size) {
  if (!joins(c, size)) return false;
  std::memcpy(c.pending.extend(size), data, size);
  note_joined(c, size);
  return true;
}

uint8_t* joined_space(Channel& c, std::size_t size) {
  if (!joins(c, size)) return nullptr;
  uint8_t* const at = c.pending.extend(size);
  note_joined(c, size);
  return at;
}

bool joined_block_write(Channel& c, const uint8_t* data, std::size_t size) {
  // Every check of buffered_write would let such a write through with nothing else to do:
  // it needs no new block and no reservation, and leaves the block short of full.
  const int64_t end = c.offset + static_cast<int64_t>(size);
  const bool continues = c.pending.empty() || c.offset == c.pending_end();
  const bool copy_continues = c.known.empty() || c.offset == c.known_end();
  if (size == 0 || !c.write_behind || c.direct || !continues || !copy_continues ||
      end > c.allocated_end || end > c.size_limit ||
      c.pending.size() + size >= static_cast<std::size_t>(c.block)) {
    return false;
  }
  if (!c.known.empty()) note_write(c, c.offset, data, size);
  if (c.pending.empty()) c.pending_start = c.offset;
  c.pending.append(data, size);
  if (!c.writes.empty() && c.writes.back().sequence == write_sequence) {
    c.writes.back().end = c.pending.size();  // no other file's write came between
  } else {
    c.writes.push_back(Write{++write_sequence, c.pending.size()});
  }
  c.offset = end;
  return true;
}

std::size_t buffered_write(Channel& c, const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (!c.pending.empty() && c.offset != c.pending_end() && !write_out(c)) return 0;
  // A write past the file's blocks first reserves the next ones; when that cannot be done,
  // the write goes out at once, with no blocks reserved anywhere. A file that goes to the
  // disk a block at a time (the papers) reserves nothing: its writes go out at every block
  // either way, and blocks reserved past a file's end cost dear when they are given back
  // and when the file is deleted.
  const int64_t end = c.offset + static_cast<int64_t>(size);
  if (end > c.allocated_end && !c.direct && !c.write_behind) reserve_blocks(c, end);
  if ((end > c.allocated_end || end > c.size_limit) && !give_back_all_blocks()) return 0;
  if (!c.direct) note_write(c, c.offset, data, size);
  if (c.pending.empty()) c.pending_start = c.offset;
  const std::size_t start = c.pending.size();
  c.pending.append(data, size);
  if (!c.writes.empty() && c.writes.back().sequence == write_sequence) {
    c.writes.back().end = c.pending.size();  // no other file's write came between
  } else {
    c.writes.push_back(Write{++write_sequence, c.pending.size()});
  }
  c.offset += static_cast<int64_t>(size);
  // The gathered writes cannot fail for want of room, so when they go out does not
  // matter; a write that may goes out now.
  const bool may_fail = c.offset > c.allocated_end || c.offset > c.size_limit;
  const std::size_t gathered_at_most =
      c.write_behind ? static_cast<std::size_t>(c.block) : block_size;
  if (c.direct || may_fail || c.pending.size() >= gathered_at_most) {
    std::size_t done = 0;
    if (!write_out(c, &done)) return done > start ? done - start : 0;
  }
  return size;
}

}  // namespace vornex
