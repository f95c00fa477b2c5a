// The locks a run holds until it ends: one on its work folder, so that no second run uses
// the same work files at the same time, and one on every file it appends to, so that no
// second run writes into it at once. Both are flock locks on the folder or file itself:
// every process sees them, whatever path it named the folder or file by, they create no
// file, and the system drops them when the process ends, however it ends.
//
// Calls return false with errno set on failure; EWOULDBLOCK means another process holds
// the lock.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace vornex {

// With `wait`, a lock that another run holds is waited for instead of refused: the first
// such wait of the run is said once on standard error, and the lock is taken as soon as
// the other run lets it go. A break request ends the wait: the call fails with EINTR.
void wait_for_locks(bool wait);
// Whether the lock taken last had to wait for another run: what was read of the file or
// folder before it may have changed meanwhile.
bool last_lock_waited();

// Locks the current folder. Holding it already is no error. A file system that has no
// such locks, or a folder that cannot be opened for reading, is taken as it is, unlocked.
bool lock_current_folder();

// Locks the ordinary file open as `fd` for writing, on a descriptor of its own that stays
// open until release_run_locks, unless this run holds its lock already; `device` and
// `inode` are the file's (the run's held locks are known by them). `created_as` is the
// name the file was just created under by this run (empty if it existed before), so that
// the sync makes the new folder entry lasting too.
bool lock_for_appending(int fd, dev_t device, ino_t inode, std::string_view created_as);

// Puts the data of every locked file on stable storage (fsync), and the folder entries of
// those this run created.
bool sync_locked_files();

// Closes the held descriptors, which drops the locks. False with errno set at a failure;
// all are closed all the same.
bool release_run_locks();

}  // namespace vornex
