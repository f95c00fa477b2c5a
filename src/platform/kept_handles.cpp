#include "platform/kept_handles.h"

#include <cerrno>

#include "platform/channel_release.h"

namespace vornex {

namespace {

// Kept handles beyond this many are written out and closed, the least recently used first.
constexpr std::size_t most_kept = 16;
uint64_t use_clock = 0;

// False with errno set when a channel closed here lost writes.
bool limit_kept() {
  std::vector<Channel>& channels = all_channels();
  if (channels.size() <= most_kept) return true;
  bool written = true;
  int error = 0;
  std::size_t kept = 0;
  for (const Channel& c : channels) kept += c.kept ? 1 : 0;
  while (kept-- > most_kept) {
    std::size_t oldest = channels.size();
    for (std::size_t i = 0; i < channels.size(); ++i) {
      if (channels[i].kept &&
          (oldest == channels.size() || channels[i].last_use < channels[oldest].last_use)) {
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

int reopen_kept(std::string_view name, int access) {
  for (Channel& c : all_channels()) {
    // Every open of a work file or the output asks.
    if (c.kept && c.access == access && c.name == name) {
      c.kept = false;
      c.offset = 0;
      return c.fd;
    }
  }
  return -1;
}

bool close_buffered(Channel& c) {
  if (!c.keep || c.direct) return close_channel(index_of(c));
  c.kept = true;
  c.last_use = ++use_clock;
  return limit_kept();
}

}  // namespace vornex
