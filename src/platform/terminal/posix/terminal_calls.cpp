#include "platform/terminal/terminal_calls.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/process/signal_flags.h"

namespace vornex {

namespace {

void note_continued(int) {
  continued_in_front_wait = 1;
}

}  // namespace

bool is_terminal(int handle) {
  return isatty(handle) == 1;
}

bool same_terminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(second.st_mode) &&
         first.st_rdev == second.st_rdev;
}

ScreenSize terminal_size(int handle) {
  winsize ws{};
  if (ioctl(handle, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {};
  return {ws.ws_row, ws.ws_col};
}

// Started in the background of a terminal, the program stops at once, as editors and
// pagers do, and goes on only once its job holds the terminal: until then nothing is drawn
// over the shell's screen and no key is taken from the shell. SIGTTOU stops the whole job
// as the terminal itself would; a job that cannot be stopped (an orphaned one, or one that
// ignores or blocks SIGTTOU) comes straight back without a SIGCONT and goes on as it is.
void wait_until_in_front() {
  const int fd = isatty(STDIN_FILENO) == 1    ? STDIN_FILENO
                 : isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO
                                              : -1;
  if (fd < 0) return;
  struct sigaction catch_continue {};
  catch_continue.sa_handler = note_continued;
  sigemptyset(&catch_continue.sa_mask);
  struct sigaction before {};
  bool caught = false;
  for (;;) {
    const pid_t front = tcgetpgrp(fd);
    if (front < 0 || front == getpgrp()) break;
    if (!caught) {
      if (sigaction(SIGCONT, &catch_continue, &before) != 0) return;
      caught = true;
    }
    continued_in_front_wait = 0;
    if (kill(0, SIGTTOU) != 0 || !continued_in_front_wait) break;
  }
  if (caught) sigaction(SIGCONT, &before, nullptr);
}

void write_all_bytes(int handle, std::string_view bytes, bool& refused) {
  while (!bytes.empty() && !refused) {
    const ssize_t n = write(handle, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{handle, POLLOUT, 0};
      poll(&out, 1, -1);
    } else {
      refused = true;
    }
  }
}

void draw_frame(int handle, const Frame* before, const Frame& now, CellColours colours,
                bool& refused) {
  write_all_bytes(handle, frame_difference(before, now, colours), refused);
}

void leave_screen(int handle, int row, int rows, bool& refused) {
  write_all_bytes(handle, leaving_text(row, rows), refused);
}

}  // namespace vornex
