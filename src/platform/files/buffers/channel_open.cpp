#include "platform/files/buffers/channel_open.h"

#include "platform/files/buffers/channel_flush.h"
#include "platform/files/buffers/channel_release.h"
#include "platform/files/buffers/disk_channels.h"

namespace vornex {

int buffer_handle(int fd, std::string_view name, int access, bool keep) {
  FileFacts facts;
  if (!file_facts(fd, facts)) return -1;
  if (!facts.ordinary) return fd;
  std::vector<Channel>& channels = disk_buffers().channels;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    Channel& c = channels[i];
    if (c.disk.identity != facts.identity) continue;
    if (c.handle.held) {
      if (!close_channel(i)) return -1;
      break;
    }
    // Open twice at once, through two handles with offsets of their own: from now on
    // both write straight through, in the order the program writes.
    if (!flush_channel(c)) return -1;
    c.write_straight_through();
    return fd;
  }
  Channel c;
  c.disk = DiskFile::of(fd, facts);
  c.handle.name = name;
  c.handle.access = access;
  c.handle.keep = keep;
  add_channel(std::move(c));
  return fd;
}

}  // namespace vornex
