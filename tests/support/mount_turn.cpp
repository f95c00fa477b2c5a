#include "support/mount_turn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "support/wine_runs.h"

namespace vornex {

namespace {

// One lock a test process, however many mounts it holds at once.
int holders = 0;
int lock_fd = -1;

// In the build folder, which every test process of one build shares.
constexpr const char* lock_path = VORNEX_BUILD_DIR "/wine-mount-turn.lock";

// A test that went on without its turn would fail later with an unexplained 70, so a lock
// that cannot be had ends the test here, saying why.
[[noreturn]] void no_turn(const char* what) {
  const int error = errno;
  if (lock_fd >= 0) ::close(lock_fd);
  lock_fd = -1;
  holders = 0;
  throw std::system_error(error, std::generic_category(),
                          std::string("cannot ") + what + " the mount turn's lock " + lock_path);
}

}  // namespace

MountTurn::MountTurn() {
  if (!windows_program || holders++ > 0) return;
  lock_fd = ::open(lock_path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lock_fd < 0) no_turn("open");
  while (::flock(lock_fd, LOCK_EX) != 0) {
    if (errno != EINTR) no_turn("take");
  }
}

MountTurn::~MountTurn() {
  if (!windows_program || --holders > 0) return;
  if (lock_fd >= 0) ::close(lock_fd);
  lock_fd = -1;
}

}  // namespace vornex
