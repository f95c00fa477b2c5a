#include "platform/files/buffers/channel_release.h"

#include <cerrno>

#include "platform/files/buffers/channel_flush.h"
#include "platform/files/buffers/disk_calls.h"

namespace vornex {

bool give_back_blocks(Channel& c) {
  if (!c.reservation.any()) return true;
  if (!flush_channel(c)) return false;
  c.reservation.give_back(c.disk);
  return true;
}

bool give_back_all_blocks() {
  for (Channel& c : disk_buffers().channels) {
    if (!give_back_blocks(c)) return false;
  }
  return true;
}

bool close_channel(std::size_t index) {
  Channel& c = disk_buffers().channels[index];
  const bool written = flush_channel(c) && give_back_blocks(c);
  int error = errno;
  // The close is where a network or FUSE file system reports writes it could not keep.
  const bool closed = close_file(c.disk.fd) || errno == EINTR;
  if (written && !closed) error = errno;
  remove_channel(index);
  errno = error;
  return written && closed;
}

bool release_file(FileIdentity identity) {
  bool written = true;
  std::vector<Channel>& channels = disk_buffers().channels;
  for (std::size_t i = channels.size(); i-- > 0;) {
    Channel& c = channels[i];
    if (c.disk.identity != identity) continue;
    if (c.handle.held) {
      written = close_channel(i) && written;
    } else {
      written = flush_channel(c) && written;
    }
  }
  return written;
}

bool release_all() {
  disk_buffers().reservations.end();
  bool written = true;
  int error = 0;
  while (!disk_buffers().channels.empty()) {
    if (!close_channel(0) && written) {
      written = false;
      error = errno;
    }
  }
  if (!written) errno = error;
  return written;
}

}  // namespace vornex
