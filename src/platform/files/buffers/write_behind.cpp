#include "platform/files/buffers/write_behind.h"

#include <string>

#include "platform/files/buffers/disk_calls.h"
#include "platform/files/display_hooks.h"

namespace vornex {

namespace {

// How much a file that is synced at the end writes out before its blocks are handed to the
// disk.
constexpr int64_t write_behind_step = 1024 * 1024;

}  // namespace

void WriteBehind::start(const DiskFile& disk) {
  if (on_) return;
  on_ = true;
  handed_to_ = disk.size;
}

void WriteBehind::hand_over(const DiskFile& disk) {
  if (!on_ || disk.size - handed_to_ < write_behind_step) return;
  start_writeback(disk.fd, handed_to_, disk.size - handed_to_);
  handed_to_ = disk.size;
}

// The papers' file is this run's alone while it writes them, but a program that does not
// lock it may write it all the same: whatever it appended would be written over, and a
// cut would leave a hole of zeros before the next block. So before each block goes out,
// the file's size must still be what this run made it; if not, nothing more is written
// and the run ends, leaving both its own bytes and the other program's as they are.
bool WriteBehind::changed_elsewhere(const DiskFile& disk, std::string_view name) const {
  if (!on_) return false;
  // The size from the end's offset: the cheapest call that tells it, and a channel's own
  // transfers name their offsets, so moving the descriptor's costs nothing.
  const int64_t size = size_now(disk.fd);
  if (size < 0 || size == disk.size) return false;
  std::string line = "vornex: ";
  line += name;
  line +=
      " was changed by another program while the papers were written; stopped without"
      " writing over it\n";
  say_on_standard_error(line);
  return true;
}

}  // namespace vornex
