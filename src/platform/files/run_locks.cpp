#include "platform/files/run_locks.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/display_hooks.h"
#include "platform/files/durability.h"
#include "platform/files/lock_calls.h"
#include "platform/process/signal_flags.h"

namespace vornex {

namespace {

struct HeldLock {
  int fd = -1;
  FileIdentity identity;
  // The name this run created the file under, whose folder entry the sync makes lasting
  // too; else empty.
  std::string created_as;
};

std::vector<HeldLock> held_files;

// Own files of the run: the work files it created, by their names.
struct OwnFile {
  std::string name;
  FileIdentity identity;
  int fd = -1;  // the lock's descriptor; -1 where the file system has no locks
};
std::vector<OwnFile> own_files;

bool waiting_allowed = false;
bool wait_said = false;
bool waited = false;    // the last lock taken was waited for
bool unlocked = false;  // the last lock "taken" could not be had of any kind
bool unlocked_output_said = false;

// Whether `result` lets the run go on; errno tells why not.
bool lock_usable(Lock result) {
  if (result == Lock::held_elsewhere) errno = EWOULDBLOCK;
  return result == Lock::taken || result == Lock::unsupported;
}

// Says on standard error, once a run, what the run waits for.
void say_waiting(std::string_view what) {
  if (wait_said) return;
  wait_said = true;
  std::string line = "vornex: ";
  line += what;
  line += "; waiting for it to end\n";
  say_on_standard_error(line);
}

// Takes the lock `try_lock` tries; one another process holds is waited for when waits are
// allowed. The wait tries again every 20 ms rather than blocking in the system, so that a
// break request, whenever it comes, ends it within one interval.
template <typename TryLock>
bool take_lock(TryLock try_lock, std::string_view holder) {
  waited = false;
  const Lock first = try_lock();
  unlocked = first == Lock::unsupported;
  if (lock_usable(first)) return true;
  if (first != Lock::held_elsewhere || !waiting_allowed) return false;
  say_waiting(holder);
  for (;;) {
    if (break_requested) {
      errno = EINTR;
      return false;
    }
    pause_one_retry_interval();
    const Lock next = try_lock();
    if (lock_usable(next)) {
      waited = true;
      unlocked = next == Lock::unsupported;
      return true;
    }
    if (next != Lock::held_elsewhere) return false;
  }
}

// Closes `fd` on a path that has failed already, keeping the failure's errno.
void close_keeping_errno(int fd) {
  const int error = errno;
  close_lock_descriptor(fd);
  errno = error;
}

}  // namespace

void wait_for_locks(bool wait) {
  waiting_allowed = wait;
}

bool last_lock_waited() {
  return waited;
}

bool lock_current_folder() {
  switch (open_current_folder()) {
    case FolderLock::held:
    case FolderLock::unlocked:
      return true;
    case FolderLock::failed:
      return false;
    case FolderLock::opened:
      break;
  }
  if (!take_lock(try_folder_lock, "another run is working in this folder")) {
    const int error = errno;
    drop_folder_try();
    errno = error;
    return false;
  }
  keep_folder_lock();
  return true;
}

bool lock_for_appending(int fd, FileIdentity identity, std::string_view created_as) {
  for (const HeldLock& held : held_files) {
    if (held.identity == identity) return true;
  }
  // The lock is held through a duplicate that stays open, so it does not depend on how
  // long the file's own handle is kept.
  const int own = duplicate_for_lock(fd);
  if (own < 0) return false;
  if (!take_lock([own] { return try_file_lock(own); }, "another run is writing the output file")) {
    close_keeping_errno(own);
    return false;
  }
  // Nothing then keeps a second run from writing the same file at once: the user is told,
  // once a run, and the size check before each block still stops a run that meets another's
  // writes.
  if (unlocked && !unlocked_output_said) {
    unlocked_output_said = true;
    say_on_standard_error(
        "vornex: the output file cannot be locked here; another run may write it at the same "
        "time\n");
  }
  HeldLock held;
  held.fd = own;
  held.identity = identity;
  held.created_as = created_as;
  try {
    held_files.push_back(std::move(held));
  } catch (...) {
    close_lock_descriptor(own);
    throw;
  }
  return true;
}

bool hold_own_file(int fd, std::string_view name, FileIdentity identity) {
  OwnFile own;
  own.name = std::string(name);
  own.identity = identity;
  own.fd = duplicate_for_lock(fd);
  if (own.fd < 0) return false;
  const Lock result = try_file_lock(own.fd);
  if (result != Lock::taken) {
    close_keeping_errno(own.fd);
    own.fd = -1;
    if (!lock_usable(result)) return false;
  }
  if (!forget_own_file(name)) {
    if (own.fd >= 0) close_keeping_errno(own.fd);
    return false;
  }
  try {
    own_files.push_back(std::move(own));
  } catch (...) {
    if (own.fd >= 0) close_lock_descriptor(own.fd);
    throw;
  }
  return true;
}

bool own_file_identity(std::string_view name, FileIdentity& identity) {
  for (const OwnFile& own : own_files) {
    if (own.name == name) {
      identity = own.identity;
      return true;
    }
  }
  return false;
}

bool forget_own_file(std::string_view name) {
  for (auto own = own_files.begin(); own != own_files.end(); ++own) {
    if (own->name == name) {
      const int fd = own->fd;
      own_files.erase(own);
      // The descriptor shares the open file that the run wrote through: its close is
      // checked as every close of a file open for writing is.
      return fd < 0 || close_lock_descriptor(fd);
    }
  }
  return true;
}

bool lock_left_over(int fd) {
  switch (try_file_lock(fd)) {
    case Lock::taken:
      return true;
    case Lock::held_elsewhere:
      errno = EWOULDBLOCK;
      return false;
    case Lock::unsupported:
      // With no lock to take, a lock another process holds by other means still counts.
      if (!locked_elsewhere(fd)) return true;
      errno = EWOULDBLOCK;
      return false;
    case Lock::failed:
      break;
  }
  return false;
}

bool wait_until_unlocked(int fd) {
  if (!waiting_allowed) {
    errno = EWOULDBLOCK;
    return false;
  }
  say_waiting("another run is working in this folder");
  while (locked_elsewhere(fd)) {
    if (break_requested) {
      errno = EINTR;
      return false;
    }
    pause_one_retry_interval();
  }
  return true;
}

bool pause_for_another_run() {
  if (!waiting_allowed) {
    errno = EWOULDBLOCK;
    return false;
  }
  say_waiting("another run is working in this folder");
  if (break_requested) {
    errno = EINTR;
    return false;
  }
  pause_one_retry_interval();
  if (break_requested) {
    errno = EINTR;
    return false;
  }
  return true;
}

void say_waiting_cannot_help(std::string_view name) {
  if (!waiting_allowed) return;
  std::string line = "vornex: ";
  line += name;
  line += " is in the way and is no run's work file; waiting cannot help\n";
  say_on_standard_error(line);
}

bool sync_locked_files() {
  for (HeldLock& held : held_files) {
    if (!sync_file(held.fd)) return false;
    if (!held.created_as.empty()) {
      if (!sync_folder_entry(held.created_as)) return false;
      held.created_as.clear();  // the entry is there for good
    }
  }
  return true;
}

bool release_run_locks() {
  bool closed = true;
  int error = 0;
  for (const HeldLock& held : held_files) {
    if (!close_lock_descriptor(held.fd) && closed) {
      closed = false;
      error = errno;
    }
  }
  held_files.clear();
  for (const OwnFile& own : own_files) {
    if (own.fd >= 0 && !close_lock_descriptor(own.fd) && closed) {
      closed = false;
      error = errno;
    }
  }
  own_files.clear();
  release_folder_lock();
  if (!closed) errno = error;
  return closed;
}

}  // namespace vornex
