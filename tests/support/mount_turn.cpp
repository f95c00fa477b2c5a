#include "support/mount_turn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "support/wine_runs.h"

namespace vornex {

namespace {

// One lock a test process, however many mounts it holds at once.
int holders = 0;
int lock_fd = -1;

}  // namespace

MountTurn::MountTurn() {
  if (!windows_program || holders++ > 0) return;
  lock_fd = ::open("/tmp/vornex-wine-mount-turn.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lock_fd < 0) return;
  while (::flock(lock_fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

MountTurn::~MountTurn() {
  if (!windows_program || --holders > 0) return;
  if (lock_fd >= 0) ::close(lock_fd);
  lock_fd = -1;
}

}  // namespace vornex
