// Write-behind for a file that is synced before the run ends. Invariant: what such a file
// has written out up to `handed_to` has been handed to the disk's writeback, and never
// more than a megabyte of what has gone out is left unhanded, so that the sync at the end
// waits only for the last of it while the disk writes the rest as the run goes on.
#pragma once

#include "platform/disk_channels.h"

namespace vornex {

// Marks the channel's file as one that will be synced before the run ends.
void buffered_write_behind(Channel& channel);
// After the channel's writes went out: starts the disk's writeback of what went out since
// the last megabyte handed over. It neither waits nor reports: a failure of the writeback
// is the sync's to report.
void hand_to_disk(Channel& channel);

}  // namespace vornex
