#include "platform/files/buffers/block_reservations.h"

#include <algorithm>
#include <cerrno>

#include "platform/files/buffers/disk_calls.h"

namespace vornex {

void BlockReservation::reserve(ReservationRule& rule, DiskFile& disk, int64_t size, int64_t end) {
  if (!allowed_ || end <= disk.allocated_end) return;
  if (!rule.reserving || !disk.whole_up_to(size)) return;
  if (!rule.begun && end <= reserve_step) return;
  rule.begun = true;
  disk.renew_size_limit();
  if (end > disk.size_limit) return;
  const int64_t to = round_up(end + reserve_step, disk.block);
  reserved_to_ = std::max(reserved_to_, to);
  if (reserve_blocks(disk.fd, disk.allocated_end, to - disk.allocated_end)) {
    disk.reserved(to);
  } else {
    rule.reserving = false;
  }
}

// The blocks past the file's end are let go by setting the file's size to what it is (a
// hole punched past the end is not given back by every file system).
void BlockReservation::give_back(DiskFile& disk) {
  if (reserved_to_ == 0) return;
  const int error = errno;
  // Never shorter: should another program have written past this run's end all the same,
  // the blocks stay reserved rather than its bytes be cut off.
  give_back_blocks_past(disk.fd, disk.size);
  errno = error;
  disk.gave_back();
  reserved_to_ = 0;
}

}  // namespace vornex
