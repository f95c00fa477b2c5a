#include "platform/files/slow_reads.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include "platform/files/blocking_calls.h"
#include "platform/process/posix/handled_signals.h"
#include "platform/process/signal_flags.h"

namespace vornex {

namespace {

std::vector<int> slow_handles;

// Waits until `fd` has bytes (or its end) to give: false when a break is asked for first.
// The signals stay blocked from the look at the flag until ppoll waits, so a break that
// comes in between still ends the wait. A frame timer that ends it draws the frame.
bool wait_readable(int fd) {
  const sigset_t handled = handled_signals();
  for (;;) {
    sigset_t outside;
    sigprocmask(SIG_BLOCK, &handled, &outside);
    if (break_requested) {
      sigprocmask(SIG_SETMASK, &outside, nullptr);
      return false;
    }
    pollfd wanted{fd, POLLIN, 0};
    const int ready = ppoll(&wanted, 1, nullptr, &outside);
    const int error = errno;
    sigprocmask(SIG_SETMASK, &outside, nullptr);
    // Any other failure is left for the read to report.
    if (ready > 0 || (ready < 0 && error != EINTR && error != EAGAIN)) return true;
    after_wait_signal();
    before_blocking();
  }
}

}  // namespace

void note_slow(int fd) {
  try {
    slow_handles.push_back(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
}

void forget_slow(int fd) {
  const auto found = std::find(slow_handles.begin(), slow_handles.end(), fd);
  if (found != slow_handles.end()) slow_handles.erase(found);
}

bool is_slow(int fd) {
  return std::find(slow_handles.begin(), slow_handles.end(), fd) != slow_handles.end();
}

int64_t read_slow(int fd, uint8_t* data, std::size_t size) {
  for (;;) {
    if (!wait_readable(fd)) return cut_short();
    const ssize_t count = ::read(fd, data, size);
    // Another reader of the FIFO may have taken the bytes that were there.
    if (count >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return count;
  }
}

}  // namespace vornex
