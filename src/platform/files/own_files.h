// The run's own files (the work files), which only this run may have made or changed:
// created exclusively and never through a link, reopened only while the name still names
// the file this run created (the same file identity), deleted only as that file; and
// what an earlier run left under such a name, deleted unless a live run holds it. Under
// --wait (platform/files/run_locks.h) another run's file is waited for; a break ends the wait.
#pragma once

#include <string_view>

#include "platform/files/dos_access.h"

namespace vornex {

// Creates `name` as a new file of the run's own, opened read/write: exclusively and never
// through a link, so it fails with "sharing violation" when anything at all is under that
// name (a file, a link to anywhere, a FIFO); another run holding its lock gives "lock
// violation".
int dos_create_own(std::string_view name, DosBuffering buffering);
// Opens again the file that this run created as `name`: read/write if its permissions
// allow, else as they allow; never through a link, and only while the name still names
// that very file (the same file identity, an ordinary file), else "sharing violation";
// "file not found" when nothing is there.
int dos_open_own(std::string_view name, DosBuffering buffering);
// Whether this run created `name` with dos_create_own (and has not deleted it).
bool dos_is_own(std::string_view name);
// Deletes the file that this run created as `name`, only while the name still names it.
bool dos_delete_own(std::string_view name);
// Deletes what an earlier run left under `name` (its exact spelling): an ordinary file
// that no other run holds locked, or a link itself, never its target. A live run's file
// (waited for, when the run's locks wait: platform/files/run_locks.h) gives "lock violation",
// anything else under the name (a FIFO, a device, a folder) "sharing violation", and
// either stays.
bool dos_delete_left_over(std::string_view name);

}  // namespace vornex
