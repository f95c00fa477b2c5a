// The locks a run holds until it ends: one on its work folder, so that no second run uses
// the same work files at the same time; one on each work file it creates, which a second
// run finds before it would delete the file as left over; and one on every file it appends
// to, so that no second run writes into it at once. Each is an flock lock on the folder or
// file itself or, on a file system without flock, an fcntl lock of the open file (as
// network file systems carry): every process sees them, whatever path it named the folder
// or file by, they create no file, and the system drops them when the process ends,
// however it ends.
//
// Where no lock can be had (a folder that may be written but not listed cannot be opened
// to lock; some file systems have no locks at all) the run goes on without that lock. The
// work files stay the run's own all the same: they are created only as new files, and a
// name is taken again only while it still names the file this run created
// (platform/files/dos_files.h), so a second run can make the first end with an error, never mix
// their banks.
//
// Calls return false with errno set on failure; EWOULDBLOCK means another process holds
// the lock.
#pragma once

#include <string_view>

#include "platform/files/file_identity.h"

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
// open until release_run_locks, unless this run holds its lock already; `identity` is
// the file's (the run's held locks are known by it). `created_as` is the
// name the file was just created under by this run (empty if it existed before), so that
// the sync makes the new folder entry lasting too.
bool lock_for_appending(int fd, FileIdentity identity, std::string_view created_as);

// Makes the file that this run has just created as `name` (open as `fd`) one of its own
// files: known by its identity until release_run_locks, and locked on a
// descriptor of its own where the file system has locks.
bool hold_own_file(int fd, std::string_view name, FileIdentity identity);
// The identity of the file this run created as `name`; false when it made none
// (or has deleted it and called forget_own_file, which drops its lock: false with errno
// set when that close fails).
bool own_file_identity(std::string_view name, FileIdentity& identity);
bool forget_own_file(std::string_view name);

// Whether another process holds a lock on the file open as `fd` (any access), which makes
// it a live run's work file. False when it is free or the file system has no locks.
bool locked_elsewhere(int fd);
// With waits allowed (wait_for_locks), waits until no other process holds a lock on the
// file open as `fd`, said once as every wait of the run is: true once it is free, false
// with EINTR at a break. Without, false at once with EWOULDBLOCK.
bool wait_until_unlocked(int fd);

// Takes, on `fd` (a work file left by an earlier run, about to be deleted), the lock its
// run held, so that no run that has just created a file of that name takes it for its own
// while it goes: true when taken, which the descriptor's close gives back, or where the
// file system has no locks and no other process holds one; false with EWOULDBLOCK when
// another process holds it.
bool lock_left_over(int fd);

// With waits allowed, says once (as every wait of the run is) that the run waits for
// another run in the folder and pauses one retry interval: false with EINTR at a break.
// Without, false at once with EWOULDBLOCK.
bool pause_for_another_run();
// Says on standard error, under --wait, that `name` holds something that no waiting for
// another run will take away.
void say_waiting_cannot_help(std::string_view name);

// Puts the data of every file locked for appending on stable storage, and the folder
// entries of those this run created (platform/files/durability.h).
bool sync_locked_files();

// Closes the held descriptors, which drops the locks, and forgets the run's own files.
// False with errno set at a failure; all are closed all the same.
bool release_run_locks();

}  // namespace vornex
