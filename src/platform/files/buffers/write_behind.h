// Write-behind for a file that is synced before the run ends (the papers). Invariant: what
// such a file has written out up to `handed_to` has been handed to the disk's writeback, and
// never more than a megabyte of what has gone out is left unhanded, so that the sync at the
// end waits only for the last of it while the disk writes the rest as the run goes on.
//
// Such a file must also have the size this run gave it whenever a block goes out: another
// program that appended to it or cut it meanwhile stops the run there, with a line on
// standard error, before anything is written over.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files/buffers/disk_file.h"

namespace vornex {

class WriteBehind {
 public:
  bool on() const { return on_; }
  // The file `disk` will be synced before the run ends.
  void start(const DiskFile& disk);
  // After writes of `disk` went out: starts the disk's writeback of what went out since the
  // last megabyte handed over. It neither waits nor reports: a failure of the writeback is
  // the sync's to report.
  void hand_over(const DiskFile& disk);
  // Before a block of `disk`, opened as `name`, goes out: whether another program changed
  // its size, which is then said on standard error.
  bool changed_elsewhere(const DiskFile& disk, std::string_view name) const;

 private:
  bool on_ = false;
  int64_t handed_to_ = 0;
};

}  // namespace vornex
