#include "platform/terminal/keyboard.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/process/signal_flags.h"
#include "platform/process/signals.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/terminal_modes.h"

namespace vornex {

namespace {

constexpr unsigned char escape_byte = 0x1B;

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

bool is_backspace(unsigned char b) {
  return b == 0x7F || b == 0x08;
}

// Decodes the key at the start of `bytes` (from a terminal). Gives the number of bytes
// it takes, or 0 when more bytes must come first.
std::size_t decode_terminal_key(const std::string& bytes, bool quiet, Key& key) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const std::size_t size = bytes.size();
  const unsigned char first = at(0);
  if (first != escape_byte) {
    if (first == '\r' || first == '\n') {
      // LF too: keys typed before raw mode came through the line discipline, which turns
      // Enter into LF. Ctrl+J, which sends LF, is Enter as well.
      key = {KeyKind::enter, '\r'};
    } else if (is_backspace(first)) {
      key = {KeyKind::backspace, first};
    } else {
      key = {KeyKind::character, first};
    }
    return 1;
  }
  // A cut-off sequence that no further byte completes is one key that gives no code.
  const auto unfinished = [&]() -> std::size_t {
    if (!quiet) return 0;
    key = {KeyKind::no_code, 0};
    return size;
  };
  if (size == 1) {
    if (!quiet) return 0;
    key = {KeyKind::escape, escape_byte};
    return 1;
  }
  const unsigned char second = at(1);
  if (second == escape_byte) {  // Esc pressed twice: the first one stands alone
    key = {KeyKind::escape, escape_byte};
    return 1;
  }
  if (second == '[') {
    if (size >= 3 && at(2) == '[') {  // Linux console F1..F5: ESC [ [ A..E
      if (size < 4) return unfinished();
      key = {KeyKind::no_code, 0};
      return 4;
    }
    // ESC [, parameter and intermediate bytes, a final byte.
    std::size_t i = 2;
    while (i < size && at(i) >= 0x20 && at(i) <= 0x3F) ++i;
    if (i == size) return unfinished();
    if (at(i) >= 0x40 && at(i) <= 0x7E) {
      const bool left_arrow = i == 2 && at(i) == 'D';
      key = {left_arrow ? KeyKind::backspace : KeyKind::no_code, 0};
      return i + 1;
    }
    // A byte that cannot be in a sequence ends it and starts the next key.
    key = {KeyKind::no_code, 0};
    return i;
  }
  if (second == 'O') {  // ESC O x: keys in application mode
    if (size < 3) return unfinished();
    if (at(2) >= 0x40 && at(2) <= 0x7E) {
      key = {at(2) == 'D' ? KeyKind::backspace : KeyKind::no_code, 0};
      return 3;
    }
  }
  key = {KeyKind::no_code, 0};  // Alt+key: ESC and the key's byte
  return 2;
}

}  // namespace

bool KeyDecoder::take(Key& key, bool quiet) {
  while (!bytes.empty()) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (from_terminal) {
      const std::size_t used = decode_terminal_key(bytes, quiet, key);
      if (used == 0) return false;
      bytes.erase(0, used);
      return true;
    }
    bytes.erase(0, 1);
    const bool after_cr = skip_line_feed;
    skip_line_feed = first == '\r';
    if (first == '\n' && after_cr) continue;  // the LF of a CR LF
    if (first == '\r' || first == '\n') {
      key = {KeyKind::enter, '\r'};
    } else if (first == escape_byte) {
      key = {KeyKind::escape, first};
    } else if (is_backspace(first)) {
      key = {KeyKind::backspace, first};
    } else {
      key = {KeyKind::character, first};
    }
    return true;
  }
  return false;
}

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
