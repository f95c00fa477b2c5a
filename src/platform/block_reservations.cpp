#include "platform/block_reservations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/write_out.h"

namespace vornex {

namespace {

// Blocks are reserved for a growing file this far ahead of its writes, so that its writes
// are gathered in large blocks.
constexpr int64_t reserve_step = 1024 * 1024;
// Reservations are made until one fails; from then on every write that needs a new block
// goes out at once.
bool reserving = true;
// Reservations begin once a file has passed its first step. A short run (a small bank, a
// few papers) then reserves nothing at all: blocks reserved past a file's end are dear to
// give back and make the file dear to delete, dearer than its writes going out a block at
// a time. Every growing file reserves from then on, so that none of them gives the
// others' reservations back at each of its new blocks.
bool reservations_begun = false;

}  // namespace

void reserve_blocks(Channel& c, int64_t end) {
  if (!reserving || c.allocated_end < round_up(c.size(), c.block)) return;
  if (!reservations_begun && end <= reserve_step) return;
  reservations_begun = true;
  // The size limit may have been lowered since the file was opened.
  c.size_limit = file_size_limit();
  if (end > c.size_limit) return;
  const int64_t to = round_up(end + reserve_step, c.block);
  c.reserved_to = std::max(c.reserved_to, to);
  int result;
  do {
    result = ::fallocate(c.fd, FALLOC_FL_KEEP_SIZE, c.allocated_end, to - c.allocated_end);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    c.allocated_end = to;
  } else {
    reserving = false;
  }
}

// The file then holds the blocks its writes needed and no more, as if each write had gone
// out at once. Its gathered writes go out first, into the blocks reserved for them; the
// blocks past the file's end are then let go by setting the file's size to what it is (a
// hole punched past the end is not given back by every file system).
bool give_back_blocks(Channel& c) {
  if (c.reserved_to == 0) return true;
  if (!write_out(c)) return false;
  const int error = errno;
  // Never shorter: should another program have written past this run's end all the same,
  // the blocks stay reserved rather than its bytes be cut off.
  struct stat st {};
  if (::fstat(c.fd, &st) == 0 && st.st_size == c.disk_size) {
    int result;
    do {
      result = ::ftruncate(c.fd, static_cast<off_t>(c.disk_size));
    } while (result != 0 && errno == EINTR);
  }
  errno = error;
  c.allocated_end = round_up(c.disk_size, c.block);
  c.reserved_to = 0;
  return true;
}

bool give_back_all_blocks() {
  for (Channel& c : all_channels()) {
    if (!give_back_blocks(c)) return false;
  }
  return true;
}

void end_reservations() {
  reservations_begun = false;
}

void expect_writes(int64_t bytes) {
  if (bytes > reserve_step) reservations_begun = true;
}

}  // namespace vornex
