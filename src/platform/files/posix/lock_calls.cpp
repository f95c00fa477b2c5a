// The run's locks on POSIX: an flock lock on the folder or file itself or, on a file
// system without flock, an fcntl lock of the open file (as network file systems carry).
#include "platform/files/lock_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/files/posix/faulted_calls.h"
#include "platform/files/run_locks.h"

namespace vornex {

namespace {

int folder_fd = -1;
dev_t folder_device = 0;
ino_t folder_inode = 0;

// The folder that open_current_folder opened, until its lock is kept or dropped.
int trying_fd = -1;
dev_t trying_device = 0;
ino_t trying_inode = 0;

// A file system without flock (some network and FUSE mounts), or a descriptor that cannot
// carry an fcntl write lock (a folder, a file open for reading).
bool locks_unsupported(int err) {
  return err == ENOLCK || err == EOPNOTSUPP || err == ENOTSUP || err == EINVAL || err == ENOSYS ||
         err == EBADF;
}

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

}  // namespace

void pause_one_retry_interval() {
  const timespec pause{0, long{lock_retry_interval_ms} * 1'000'000};
  ::nanosleep(&pause, nullptr);
}

Lock try_file_lock(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return Lock::taken;
  if (errno == EWOULDBLOCK) return Lock::held_elsewhere;
  if (!locks_unsupported(errno)) return Lock::failed;
  return take_fcntl_lock(fd);
}

int duplicate_for_lock(int fd) {
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

bool close_lock_descriptor(int fd) {
  const int fault = fault_at(FaultCall::close, fd);
  const int result = ::close(fd);
  return (fault == 0 ? result : faulted_call(fault)) == 0 || errno == EINTR;
}

FolderLock open_current_folder() {
  struct stat here {};
  if (::stat(".", &here) != 0) return FolderLock::failed;
  if (folder_fd >= 0 && folder_device == here.st_dev && folder_inode == here.st_ino) {
    return FolderLock::held;
  }
  trying_fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be written but not listed cannot be opened to lock: it is used
  // unlocked, as it was before there were locks.
  if (trying_fd < 0) return errno == EACCES ? FolderLock::unlocked : FolderLock::failed;
  trying_device = here.st_dev;
  trying_inode = here.st_ino;
  return FolderLock::opened;
}

Lock try_folder_lock() {
  return try_file_lock(trying_fd);
}

void drop_folder_try() {
  ::close(trying_fd);
  trying_fd = -1;
}

void keep_folder_lock() {
  if (folder_fd >= 0) ::close(folder_fd);  // a run that moved on to another folder
  folder_fd = trying_fd;
  folder_device = trying_device;
  folder_inode = trying_inode;
  trying_fd = -1;
}

void release_folder_lock() {
  if (folder_fd >= 0) ::close(folder_fd);  // read-only: nothing to lose
  folder_fd = -1;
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

}  // namespace vornex
