#include "platform/terminal/keyboard.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/process/posix/handled_signals.h"
#include "platform/process/signal_flags.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/terminal_modes.h"

namespace vornex {

namespace {

// How long a lone ESC waits for the rest of a sequence before it counts as Esc.
constexpr long escape_wait_ms = 50;
constexpr long nanoseconds_per_ms = 1000000;

struct Keyboard {
  int fd = -1;
  KeyDecoder decoder;
  bool ended = false;           // the input gave end of file (or its terminal went away)
  bool nothing_queued = false;  // poll saw input in line mode, but none was queued
};

Keyboard& keyboard() {
  static Keyboard the_keyboard;
  return the_keyboard;
}

}  // namespace

void open_keyboard(int fd, bool from_terminal) {
  Keyboard& k = keyboard();
  k.fd = fd;
  k.decoder = KeyDecoder{};
  k.decoder.from_terminal = from_terminal;
  k.ended = false;
  k.nothing_queued = false;
}

KeyWait wait_key(Key& key) {
  Keyboard& k = keyboard();
  const sigset_t handled = handled_signals();
  for (;;) {
    if (k.decoder.take(key, k.ended)) return KeyWait::key;
    if (k.ended || k.fd < 0) return KeyWait::input_ended;
    take_raw_mode();  // a program started in the background may be in front now

    // The signals stay blocked from the look at the flag until ppoll waits, so one that
    // comes in between still cuts the wait short.
    sigset_t outside;
    sigprocmask(SIG_BLOCK, &handled, &outside);
    if (signal_arrived) {
      signal_arrived = 0;
      sigprocmask(SIG_SETMASK, &outside, nullptr);
      take_job_control_events();
      return KeyWait::interrupted;
    }
    pollfd wanted{k.fd, POLLIN, 0};
    const timespec escape_wait{0, escape_wait_ms * nanoseconds_per_ms};
    const bool waiting_for_more = !k.decoder.bytes.empty();
    const int ready = ppoll(&wanted, 1, waiting_for_more ? &escape_wait : nullptr, &outside);
    const int poll_error = errno;
    sigprocmask(SIG_SETMASK, &outside, nullptr);

    if (ready < 0) {
      if (poll_error == EINTR || poll_error == EAGAIN) continue;  // the flag says why
      k.ended = true;
      continue;
    }
    if (ready == 0) {  // no more bytes came: what is there is decided as it stands
      if (k.decoder.take(key, true)) return KeyWait::key;
      continue;
    }
    const TerminalModes& modes = terminal_modes();
    const bool polled_read = modes.raw && modes.fd == k.fd;
    const bool hung_up = (wanted.revents & (POLLHUP | POLLERR)) != 0;
    if (k.decoder.from_terminal && !polled_read && !hung_up) {
      // Line mode (raw modes not set yet): a read would wait for a line that someone else
      // may have taken meanwhile, such as the shell of a program still in the background.
      // Nothing queued twice running is an end-of-file mark, which the read then takes.
      int queued = 0;
      if (ioctl(k.fd, FIONREAD, &queued) == 0 && queued == 0 && !k.nothing_queued) {
        k.nothing_queued = true;
        continue;
      }
    }
    k.nothing_queued = false;
    char buffer[4096];
    const ssize_t got = read(k.fd, buffer, sizeof buffer);
    if (got > 0) {
      k.decoder.feed(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      // In raw mode a read never waits, and nothing read need not be the end: an
      // interrupt key flushes the bytes that poll saw, and its signal is then pending
      // or taken, which the look at the flag finds. A terminal that hung up says so.
      if (!polled_read || hung_up) k.ended = true;
    } else if (errno != EINTR && errno != EAGAIN) {
      k.ended = true;  // EIO from a terminal that went away
    }
  }
}

void discard_typed_keys() {
  Keyboard& k = keyboard();
  k.decoder.bytes.clear();
  if (k.decoder.from_terminal && k.fd >= 0) tcflush(k.fd, TCIFLUSH);
}

}  // namespace vornex
