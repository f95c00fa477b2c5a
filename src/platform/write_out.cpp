#include "platform/write_out.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_errors.h"
#include "platform/terminal_modes.h"
#include "platform/text_output.h"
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

// The papers' file is this run's alone while it writes them, but a program that does not
// lock it may write it all the same: whatever it appended would be written over, and a
// cut would leave a hole of zeros before the next block. So before each block goes out,
// the file's size must still be what this run made it; if not, nothing more is written
// and the run ends, leaving both its own bytes and the other program's as they are.
bool changed_by_another_program(const Channel& c) {
  if (!c.write_behind) return false;
  // The size from the end's offset: the cheapest call that tells it, and a channel's own
  // transfers name their offsets, so moving the descriptor's costs nothing.
  const off_t size = ::lseek(c.fd, 0, SEEK_END);
  if (size < 0 || size == c.disk_size) return false;
  std::string line = "vornex: ";
  line += c.name;
  line +=
      " was changed by another program while the papers were written; stopped without"
      " writing over it\n";
  write_all(STDERR_FILENO, line);
  // A terminal that shows the screen gets the line over the screen's cells.
  if (::isatty(STDERR_FILENO) == 1) terminal_modes().repaint_needed = true;
  return true;
}

}  // namespace

bool write_out(Channel& c, std::size_t* done) {
  std::size_t written = 0;
  int error = 0;
  if (!c.pending.empty() && changed_by_another_program(c)) error = ESTALE;
  while (error == 0 && written < c.pending.size()) {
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
