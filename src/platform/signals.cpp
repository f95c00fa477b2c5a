#include "platform/signals.h"

#include <unistd.h>

#include <cerrno>

#include "platform/keyboard.h"

namespace vornex {

volatile std::sig_atomic_t signal_arrived = 0;
volatile std::sig_atomic_t suspend_requested = 0;
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t size_changed = 0;

namespace {

// SIGXCPU, a CPU time limit reached, ends the run as a break too.
constexpr int break_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU};

void on_break(int) {
  break_requested = 1;
  signal_arrived = 1;
}
void on_stop(int) {
  suspend_requested = 1;
  signal_arrived = 1;
}
void on_continue(int) {
  resumed = 1;
  signal_arrived = 1;
}
void on_resize(int) {
  size_changed = 1;
  signal_arrived = 1;
}

// No SA_RESTART: a blocked poll or read returns EINTR so the flag is seen at once.
void set_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

void write_quietly(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The program's process group is the terminal's foreground group, or the terminal is not
// the program's controlling one: setting its modes will not stop the program with SIGTTOU.
bool holds_terminal(int fd) {
  const pid_t front = tcgetpgrp(fd);
  return front < 0 || front == getpgrp();
}

// Sets terminal modes. A program moved to the background meanwhile is stopped by SIGTTOU,
// and the SIGCONT that brings it back cuts the call short: it is made again.
bool set_modes(int fd, const termios& wanted) {
  for (;;) {
    if (tcsetattr(fd, TCSADRAIN, &wanted) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Ctrl+Z: the user's shell gets the terminal as it was, then the process stops here
// until SIGCONT.
void stop_now() {
  TerminalModes& modes = terminal_modes();
  if (modes.live_output) {
    static constexpr char reset[] = "\x1b[0m\x1b[?25h";
    write_quietly(STDOUT_FILENO, reset, sizeof reset - 1);
  }
  // The modes stay wanted: the resume sets them again, once the program is in front.
  if (modes.raw) set_modes(modes.fd, modes.saved);
  modes.raw = false;
  set_handler(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  set_handler(SIGTSTP, on_stop);
  resumed = 1;
}

}  // namespace

TerminalModes& terminal_modes() {
  static TerminalModes the_modes;
  return the_modes;
}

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

bool enter_raw_mode(int fd) {
  TerminalModes& modes = terminal_modes();
  termios found{};
  if (tcgetattr(fd, &found) != 0) return false;
  modes.fd = fd;
  modes.wanted = true;
  take_raw_mode();
  return true;
}

void take_raw_mode() {
  TerminalModes& modes = terminal_modes();
  if (!modes.wanted || modes.raw || !holds_terminal(modes.fd)) return;
  termios found{};
  if (tcgetattr(modes.fd, &found) != 0) return;
  modes.saved = found;
  modes.raw_modes = raw_modes_of(found);
  if (!set_modes(modes.fd, modes.raw_modes)) return;
  modes.raw = true;
}

void leave_raw_mode() {
  TerminalModes& modes = terminal_modes();
  modes.wanted = false;
  if (!modes.raw) return;
  set_modes(modes.fd, modes.saved);
  modes.raw = false;
}

void install_signal_handlers(bool job_control, bool watch_size) {
  for (int s : break_signals) set_handler(s, on_break);
  set_handler(SIGPIPE, SIG_IGN);
  // A write past the file size limit then fails, and is reported as a full disk.
  set_handler(SIGXFSZ, SIG_IGN);
  if (job_control) {
    set_handler(SIGTSTP, on_stop);
    set_handler(SIGCONT, on_continue);
  }
  if (watch_size) set_handler(SIGWINCH, on_resize);
}

void drop_job_control() {
  set_handler(SIGTSTP, SIG_DFL);
  set_handler(SIGCONT, SIG_DFL);
  set_handler(SIGWINCH, SIG_DFL);
}

void take_job_control_events() {
  if (suspend_requested) {
    suspend_requested = 0;
    stop_now();
  }
  if (resumed) {
    resumed = 0;
    TerminalModes& modes = terminal_modes();
    // The shell may have changed the modes while the program was stopped; a program that
    // is still in the background sets them when it is brought to the front.
    if (modes.raw) {
      if (holds_terminal(modes.fd)) set_modes(modes.fd, modes.raw_modes);
    } else {
      take_raw_mode();
    }
    modes.repaint_needed = true;
  }
}

sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : break_signals) sigaddset(&set, s);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

}  // namespace vornex
