#include "platform/write_behind.h"

#include <fcntl.h>

namespace vornex {

namespace {

// How much a file that is synced at the end writes out before its blocks are handed to the
// disk.
constexpr int64_t write_behind_step = 1024 * 1024;

}  // namespace

void buffered_write_behind(Channel& c) {
  if (c.write_behind) return;
  c.write_behind = true;
  c.handed_to = c.disk_size;
}

void hand_to_disk(Channel& c) {
  if (!c.write_behind || c.disk_size - c.handed_to < write_behind_step) return;
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(c.fd, c.handed_to, c.disk_size - c.handed_to, SYNC_FILE_RANGE_WRITE);
#endif
  c.handed_to = c.disk_size;
}

}  // namespace vornex
