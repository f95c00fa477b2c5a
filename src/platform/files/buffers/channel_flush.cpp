#include "platform/files/buffers/channel_flush.h"

#include <cerrno>

#include "platform/files/buffers/disk_calls.h"
#include "platform/files/dos_errors.h"

namespace vornex {

bool flush_channel(Channel& c, std::size_t* done) {
  GatheredBlock& gathered = c.gathered;
  std::size_t written = 0;
  int error = 0;
  if (!gathered.empty() && c.behind.changed_elsewhere(c.disk, c.handle.name))
    error = errno_changed_elsewhere;
  while (error == 0 && written < gathered.size()) {
    const int64_t n = write_at(c.disk.fd, gathered.data() + written, gathered.size() - written,
                               gathered.start() + static_cast<int64_t>(written));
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
    c.disk.took(gathered.start() + static_cast<int64_t>(written));
    c.behind.hand_over(c.disk);
  }
  if (error != 0) {
    // Every later write of another file is dropped, and its copy no longer says what the
    // file holds.
    const uint64_t failed = gathered.first_short(written);
    for (Channel& other : disk_buffers().channels) {
      if (&other == &c) continue;
      other.gathered.drop_after(failed - 1);
      other.copy.forget();
    }
  }
  gathered.clear();
  if (error != 0) {
    c.copy.forget();
    dos_note_failed_write(c.handle.name);
    errno = error;
  }
  return error == 0;
}

}  // namespace vornex
