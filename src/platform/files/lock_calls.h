// The system's side of the run's locks (platform/files/run_locks.h): one try at a lock,
// never a wait, on a file's descriptor or on the current folder, and the few descriptor
// calls around them. The waiting, the run's tables of held locks and own files, and what
// is said on standard error are the portable part's.
//
// Calls return false (or -1) with errno set on failure.
#pragma once

namespace vornex {

enum class Lock { taken, held_elsewhere, unsupported, failed };

// How often a waiting run tries a lock again; between tries a break request is seen.
constexpr int lock_retry_interval_ms = 20;
// Sleeps one retry interval.
void pause_one_retry_interval();

// One try at the run's lock on the file open as `fd`; `failed` with errno set.
Lock try_file_lock(int fd);

// A descriptor of its own on the file open as `fd`, not inherited by child processes,
// which keeps its locks for as long as it stays open; -1 with errno set.
int duplicate_for_lock(int fd);
// Closes `fd`; false with errno set when the close reports that data may be lost.
bool close_lock_descriptor(int fd);

// How the current folder is found before its lock is tried.
enum class FolderLock {
  held,      // this run holds the current folder's lock already
  opened,    // ready for try_folder_lock
  unlocked,  // it cannot be opened to be locked, and is used as it is
  failed,    // errno tells why
};
FolderLock open_current_folder();
// One try at the lock of the folder that open_current_folder opened; `failed` with errno
// set.
Lock try_folder_lock();
// Lets go of the folder opened, whose lock was not had.
void drop_folder_try();
// The lock taken on the folder opened becomes the run's folder lock, in place of the
// one on a folder the run has moved on from.
void keep_folder_lock();
// Drops the run's folder lock, if it holds one.
void release_folder_lock();

}  // namespace vornex
