#include "platform/files/run_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/display_hooks.h"
#include "platform/files/durability.h"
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

int folder_fd = -1;
dev_t folder_device = 0;
ino_t folder_inode = 0;
std::vector<HeldLock> held_files;

// Own files of the run: the work files it created, by their names.
struct OwnFile {
  std::string name;
  FileIdentity identity;
  int fd = -1;  // the lock's descriptor; -1 where the file system has no locks
};
std::vector<OwnFile> own_files;

// A file system without flock (some network and FUSE mounts), or a descriptor that cannot
// carry an fcntl write lock (a folder, a file open for reading).
bool locks_unsupported(int err) {
  return err == ENOLCK || err == EOPNOTSUPP || err == ENOTSUP || err == EINVAL || err == ENOSYS ||
         err == EBADF;
}

bool waiting_allowed = false;
bool wait_said = false;
bool waited = false;    // the last lock taken was waited for
bool unlocked = false;  // the last lock "taken" could not be had of any kind
bool unlocked_output_said = false;

// How often a waiting run tries the lock again; between tries a break request is seen.
constexpr long retry_interval_ns = 20'000'000;

enum class Lock { taken, held_elsewhere, unsupported, failed };

// An fcntl write lock on the whole file, owned by the open file (not the process), so
// that closing another descriptor of the same file keeps it.
Lock take_fcntl_lock(int fd) {
#ifdef F_OFD_SETLK
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  int result;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &whole);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return Lock::taken;
  if (errno == EAGAIN || errno == EACCES) return Lock::held_elsewhere;
  return locks_unsupported(errno) ? Lock::unsupported : Lock::failed;
#else
  (void)fd;
  return Lock::unsupported;
#endif
}

Lock try_lock(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return Lock::taken;
  if (errno == EWOULDBLOCK) return Lock::held_elsewhere;
  if (!locks_unsupported(errno)) return Lock::failed;
  return take_fcntl_lock(fd);
}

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

// Takes the lock on `fd`; one another process holds is waited for when waits are allowed.
// The wait tries again every 20 ms rather than blocking in flock, so that a break request,
// whenever it comes, ends it within one interval.
bool take_lock(int fd, std::string_view holder) {
  waited = false;
  const Lock first = try_lock(fd);
  unlocked = first == Lock::unsupported;
  if (lock_usable(first)) return true;
  if (first != Lock::held_elsewhere || !waiting_allowed) return false;
  say_waiting(holder);
  for (;;) {
    if (break_requested) {
      errno = EINTR;
      return false;
    }
    const timespec pause{0, retry_interval_ns};
    ::nanosleep(&pause, nullptr);
    const Lock next = try_lock(fd);
    if (lock_usable(next)) {
      waited = true;
      unlocked = next == Lock::unsupported;
      return true;
    }
    if (next != Lock::held_elsewhere) return false;
  }
}

bool close_checked(int fd) {
  return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace

void wait_for_locks(bool wait) {
  waiting_allowed = wait;
}

bool last_lock_waited() {
  return waited;
}

bool lock_current_folder() {
  struct stat here {};
  if (::stat(".", &here) != 0) return false;
  if (folder_fd >= 0 && folder_device == here.st_dev && folder_inode == here.st_ino) return true;
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be written but not listed cannot be opened to lock: it is used
  // unlocked, as it was before there were locks.
  if (fd < 0) return errno == EACCES;
  if (!take_lock(fd, "another run is working in this folder")) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  if (folder_fd >= 0) ::close(folder_fd);  // a run that moved on to another folder
  folder_fd = fd;
  folder_device = here.st_dev;
  folder_inode = here.st_ino;
  return true;
}

bool lock_for_appending(int fd, FileIdentity identity, std::string_view created_as) {
  for (const HeldLock& held : held_files) {
    if (held.identity == identity) return true;
  }
  // The lock is held through a duplicate that stays open, so it does not depend on how
  // long the file's own handle is kept.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return false;
  if (!take_lock(own, "another run is writing the output file")) {
    const int error = errno;
    ::close(own);
    errno = error;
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
    ::close(own);
    throw;
  }
  return true;
}

bool hold_own_file(int fd, std::string_view name, FileIdentity identity) {
  OwnFile own;
  own.name = std::string(name);
  own.identity = identity;
  own.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own.fd < 0) return false;
  const Lock result = try_lock(own.fd);
  if (result != Lock::taken) {
    const int error = errno;
    ::close(own.fd);
    own.fd = -1;
    errno = error;
    if (!lock_usable(result)) return false;
  }
  if (!forget_own_file(name)) {
    const int error = errno;
    if (own.fd >= 0) ::close(own.fd);
    errno = error;
    return false;
  }
  try {
    own_files.push_back(std::move(own));
  } catch (...) {
    if (own.fd >= 0) ::close(own.fd);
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
      return fd < 0 || close_checked(fd);
    }
  }
  return true;
}

bool locked_elsewhere(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    ::flock(fd, LOCK_UN);
    return false;
  }
  if (errno == EWOULDBLOCK) return true;
#ifdef F_OFD_GETLK
  // Without flock, as the file's own run locks it: would a write lock be refused?
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_GETLK, &whole) == 0) return whole.l_type != F_UNLCK;
#endif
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
    const timespec pause{0, retry_interval_ns};
    ::nanosleep(&pause, nullptr);
  }
  return true;
}

bool lock_left_over(int fd) {
  switch (try_lock(fd)) {
    case Lock::taken:
      return true;
    case Lock::held_elsewhere:
      errno = EWOULDBLOCK;
      return false;
    case Lock::unsupported:
      if (!locked_elsewhere(fd)) return true;
      errno = EWOULDBLOCK;
      return false;
    case Lock::failed:
      break;
  }
  return false;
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
  const timespec pause{0, retry_interval_ns};
  ::nanosleep(&pause, nullptr);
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
    if (!close_checked(held.fd) && closed) {
      closed = false;
      error = errno;
    }
  }
  held_files.clear();
  for (const OwnFile& own : own_files) {
    if (own.fd >= 0 && !close_checked(own.fd) && closed) {
      closed = false;
      error = errno;
    }
  }
  own_files.clear();
  if (folder_fd >= 0) ::close(folder_fd);  // read-only: nothing to lose
  folder_fd = -1;
  if (!closed) errno = error;
  return closed;
}

}  // namespace vornex
