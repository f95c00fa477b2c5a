#include "platform/run_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/break_flag.h"
#include "platform/terminal_modes.h"

namespace vornex {

namespace {

struct HeldLock {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  std::string folder;  // the folder to sync, when this run created the file; else empty
};

int folder_fd = -1;
dev_t folder_device = 0;
ino_t folder_inode = 0;
std::vector<HeldLock> held_files;

// File systems without flock (some network mounts) are used as they are.
bool locks_unsupported(int err) {
  return err == ENOLCK || err == EOPNOTSUPP || err == ENOTSUP || err == EINVAL;
}

bool waiting_allowed = false;
bool wait_said = false;
bool waited = false;  // the last lock taken was waited for

// How often a waiting run tries the lock again; between tries a break request is seen.
constexpr long retry_interval_ns = 20'000'000;

bool try_lock(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0 || locks_unsupported(errno);
}

// Says on standard error, once a run, what the run waits for. A terminal that shows the
// screen gets the line over the screen's cells, so the next frame repaints them all.
void say_waiting(std::string_view what) {
  if (wait_said) return;
  wait_said = true;
  std::string line = "vornex: ";
  line += what;
  line += "; waiting for it to end\n";
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::isatty(STDERR_FILENO) == 1) terminal_modes().repaint_needed = true;
}

// Takes the lock on `fd`; one another process holds is waited for when waits are allowed.
// The wait tries again every 20 ms rather than blocking in flock, so that a break request,
// whenever it comes, ends it within one interval.
bool take_lock(int fd, std::string_view holder) {
  waited = false;
  if (try_lock(fd)) return true;
  if (errno != EWOULDBLOCK || !waiting_allowed) return false;
  say_waiting(holder);
  for (;;) {
    if (break_requested) {
      errno = EINTR;
      return false;
    }
    const timespec pause{0, retry_interval_ns};
    ::nanosleep(&pause, nullptr);
    if (try_lock(fd)) {
      waited = true;
      return true;
    }
    if (errno != EWOULDBLOCK) return false;
  }
}

bool close_checked(int fd) {
  return ::close(fd) == 0 || errno == EINTR;
}

bool sync_fd(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// The folder part of `name` up to its last "/", or "." for a name in the current folder.
std::string folder_of(std::string_view name) {
  const auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(name.substr(0, slash));
}

bool sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be written but not read cannot be opened to be synced: its new entry
  // is left to the file system.
  if (fd < 0) return errno == EACCES;
  // A file system that cannot sync a folder (EINVAL) keeps its entries its own way.
  if (!sync_fd(fd) && errno != EINVAL) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  return close_checked(fd);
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

bool lock_for_appending(int fd, dev_t device, ino_t inode, std::string_view created_as) {
  for (const HeldLock& held : held_files) {
    if (held.device == device && held.inode == inode) return true;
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
  HeldLock held;
  held.fd = own;
  held.device = device;
  held.inode = inode;
  if (!created_as.empty()) held.folder = folder_of(created_as);
  try {
    held_files.push_back(std::move(held));
  } catch (...) {
    ::close(own);
    throw;
  }
  return true;
}

bool sync_locked_files() {
  for (HeldLock& held : held_files) {
    if (!sync_fd(held.fd)) return false;
    if (!held.folder.empty()) {
      if (!sync_folder(held.folder)) return false;
      held.folder.clear();  // the entry is there for good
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
  if (folder_fd >= 0) ::close(folder_fd);  // read-only: nothing to lose
  folder_fd = -1;
  if (!closed) errno = error;
  return closed;
}

}  // namespace vornex
