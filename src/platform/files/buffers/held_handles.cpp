#include "platform/files/buffers/held_handles.h"

#include <cerrno>

#include "platform/files/buffers/channel_release.h"

namespace vornex {

namespace {

// Held handles beyond this many are written out and closed, the least recently used first.
constexpr std::size_t most_kept = 16;

// False with errno set when a channel closed here lost writes.
bool limit_kept() {
  std::vector<Channel>& channels = disk_buffers().channels;
  if (channels.size() <= most_kept) return true;
  bool written = true;
  int error = 0;
  std::size_t kept = 0;
  for (const Channel& c : channels) kept += c.handle.held ? 1 : 0;
  while (kept-- > most_kept) {
    std::size_t oldest = channels.size();
    for (std::size_t i = 0; i < channels.size(); ++i) {
      const HandleKeeping& h = channels[i].handle;
      if (h.held && (oldest == channels.size() || h.last_use < channels[oldest].handle.last_use)) {
        oldest = i;
      }
    }
    if (!close_channel(oldest) && written) {
      written = false;
      error = errno;
    }
  }
  if (!written) errno = error;
  return written;
}

}  // namespace

int reopen_held(std::string_view name, int access) {
  for (Channel& c : disk_buffers().channels) {
    // Every open of a work file or the output asks.
    if (c.handle.held && c.handle.access == access && c.handle.name == name) {
      c.handle.held = false;
      c.offset = 0;
      return c.disk.fd;
    }
  }
  return -1;
}

bool close_buffered(Channel& c) {
  if (!c.handle.keep) return close_channel(index_of(c));
  c.handle.held = true;
  c.handle.last_use = ++disk_buffers().use_clock;
  return limit_kept();
}

}  // namespace vornex
