#include "platform/terminal/terminal_modes.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace vornex {

namespace {

// The modes found when the raw modes were set, given back at the end, and the raw ones.
termios saved_modes{};
termios raw_modes{};

void write_quietly(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Sets terminal modes. A program moved to the background meanwhile is stopped by SIGTTOU,
// and the SIGCONT that brings it back cuts the call short: it is made again.
bool set_modes(int fd, const termios& wanted) {
  for (;;) {
    if (tcsetattr(fd, TCSADRAIN, &wanted) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The raw modes made from `modes`: cfmakeraw's flags, but with ISIG kept so Ctrl+C,
// Ctrl+Z and Ctrl+\ still raise signals; reads return what has come and never wait.
termios raw_modes_of(const termios& modes) {
  termios raw = modes;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A read never waits: the key wait waits in poll, where a signal always cuts it short.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

bool holds_terminal(int fd) {
  const pid_t front = tcgetpgrp(fd);
  return front < 0 || front == getpgrp();
}

TerminalModes& terminal_modes() {
  static TerminalModes the_modes;
  return the_modes;
}

void set_raw_modes_again() {
  const TerminalModes& modes = terminal_modes();
  if (holds_terminal(modes.fd)) set_modes(modes.fd, raw_modes);
}

bool enter_raw_mode(int fd) {
  TerminalModes& modes = terminal_modes();
  termios found{};
  if (tcgetattr(fd, &found) != 0) return false;
  modes.fd = fd;
  modes.wanted = true;
  take_raw_mode();
  return true;
}

void enter_screen_mode(int) {}

void take_raw_mode() {
  TerminalModes& modes = terminal_modes();
  if (!modes.wanted || modes.raw || !holds_terminal(modes.fd)) return;
  termios found{};
  if (tcgetattr(modes.fd, &found) != 0) return;
  saved_modes = found;
  raw_modes = raw_modes_of(found);
  if (!set_modes(modes.fd, raw_modes)) return;
  modes.raw = true;
}

void leave_raw_mode() {
  TerminalModes& modes = terminal_modes();
  modes.wanted = false;
  if (!modes.raw) return;
  set_modes(modes.fd, saved_modes);
  modes.raw = false;
}

void hand_terminal_back() {
  TerminalModes& modes = terminal_modes();
  if (modes.live_output) {
    static constexpr char reset[] = "\x1b[0m\x1b[?25h";
    write_quietly(modes.screen_fd, reset, sizeof reset - 1);
  }
  if (modes.raw) set_modes(modes.fd, saved_modes);
  modes.raw = false;
}

}  // namespace vornex
