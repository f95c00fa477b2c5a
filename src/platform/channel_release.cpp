#include "platform/channel_release.h"

#include <unistd.h>

#include <cerrno>

#include "platform/block_reservations.h"
#include "platform/write_out.h"

namespace vornex {

bool close_channel(std::size_t index) {
  Channel& c = all_channels()[index];
  const bool written = write_out(c) && give_back_blocks(c);
  int error = errno;
  // The close is where a network or FUSE file system reports writes it could not keep.
  const bool closed = ::close(c.fd) == 0 || errno == EINTR;
  if (written && !closed) error = errno;
  remove_channel(index);
  errno = error;
  return written && closed;
}

bool release_file(dev_t device, ino_t inode) {
  bool written = true;
  std::vector<Channel>& channels = all_channels();
  for (std::size_t i = channels.size(); i-- > 0;) {
    Channel& c = channels[i];
    if (c.device != device || c.inode != inode) continue;
    if (c.kept) {
      written = close_channel(i) && written;
    } else {
      written = write_out(c) && written;
    }
  }
  return written;
}

bool release_all() {
  end_reservations();
  bool written = true;
  int error = 0;
  while (!all_channels().empty()) {
    if (!close_channel(0) && written) {
      written = false;
      error = errno;
    }
  }
  if (!written) errno = error;
  return written;
}

}  // namespace vornex
