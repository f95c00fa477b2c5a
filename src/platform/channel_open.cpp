#include "platform/channel_open.h"

#include <sys/stat.h>

#include "platform/channel_release.h"
#include "platform/disk_channels.h"
#include "platform/write_out.h"

namespace vornex {

int buffer_handle(int fd, std::string_view name, int access, bool keep) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) return fd;
  std::vector<Channel>& channels = all_channels();
  for (std::size_t i = 0; i < channels.size(); ++i) {
    Channel& c = channels[i];
    if (c.device != st.st_dev || c.inode != st.st_ino) continue;
    if (c.kept) {
      if (!close_channel(i)) return -1;
      break;
    }
    // Open twice at once, through two handles with offsets of their own: from now on
    // both write straight through, in the order the program writes.
    if (!write_out(c)) return -1;
    c.direct = true;
    c.forget_copy();  // the other handle's writes would not be seen there
    return fd;
  }
  Channel c;
  c.fd = fd;
  c.name = name;
  c.access = access;
  c.keep = keep;
  c.device = st.st_dev;
  c.inode = st.st_ino;
  c.disk_size = st.st_size;
  c.block = st.st_blksize > 0 ? st.st_blksize : 4096;
  c.size_limit = file_size_limit();
  // A file with fewer blocks than its size has holes: no write into it is taken as safe.
  if (st.st_blocks * 512 >= st.st_size) c.allocated_end = round_up(st.st_size, c.block);
  add_channel(std::move(c));
  return fd;
}

}  // namespace vornex
