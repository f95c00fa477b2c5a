#include "platform/files/slow_reads.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/files/blocking_calls.h"
#include "platform/process/posix/handled_signals.h"
#include "platform/process/signal_flags.h"

namespace vornex {

namespace {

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

int64_t read_slow(int fd, uint8_t* data, std::size_t size) {
  for (;;) {
    if (!wait_readable(fd)) return cut_short();
    const ssize_t count = ::read(fd, data, size);
    // Another reader of the FIFO may have taken the bytes that were there.
    if (count >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return count;
  }
}

}  // namespace vornex
