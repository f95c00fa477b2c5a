#include "platform/write_out.h"

#include <unistd.h>

#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/write_behind.h"

namespace vornex {

namespace {

// Drops from `c` every gathered write that came after write `failed`.
void drop_writes_after(Channel& c, uint64_t failed) {
  const auto later = std::find_if(c.writes.begin(), c.writes.end(),
                                  [failed](const Write& w) { return w.sequence > failed; });
  const std::size_t keep = later == c.writes.begin() ? 0 : (later - 1)->end;
  c.writes.erase(later, c.writes.end());
  c.pending.shrink_to(keep);
  c.forget_copy();  // the file no longer holds what the dropped writes said
}

}  // namespace

bool write_out(Channel& c, std::size_t* done) {
  std::size_t written = 0;
  int error = 0;
  while (written < c.pending.size()) {
    const ssize_t n = ::pwrite(c.fd, c.pending.data() + written, c.pending.size() - written,
                               static_cast<off_t>(c.pending_start + static_cast<int64_t>(written)));
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error = n == 0 ? ENOSPC : errno;
      break;
    }
  }
  if (done != nullptr) *done = written;
  if (written > 0) {
    const int64_t end = c.pending_start + static_cast<int64_t>(written);
    c.disk_size = std::max(c.disk_size, end);
    c.allocated_end = std::max(c.allocated_end, round_up(end, c.block));
    hand_to_disk(c);
  }
  if (error != 0) {
    const auto failed = std::find_if(c.writes.begin(), c.writes.end(),
                                     [written](const Write& w) { return w.end > written; });
    for (Channel& other : all_channels()) {
      if (&other != &c) drop_writes_after(other, failed->sequence - 1);
    }
  }
  c.pending.clear();
  c.writes.clear();
  if (error != 0) {
    c.forget_copy();
    dos_note_failed_write(c.name);
    errno = error;
  }
  return error == 0;
}

}  // namespace vornex
