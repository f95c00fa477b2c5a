#include "platform/terminal/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/files/display_hooks.h"
#include "platform/process/signal_flags.h"
#include "platform/process/signals.h"
#include "platform/terminal/frame_render.h"
#include "platform/terminal/frame_timer.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/terminal_modes.h"

namespace vornex {

namespace {

// At most one frame per this many milliseconds from refresh_display; a frame held back is
// drawn once the interval has passed, at the next write or before a call that may block.
constexpr int frame_interval_ms = 16;

// Screen sizes taken from the environment beyond this are not believed.
constexpr long largest_size = 9999;

bool same_picture(const Frame& a, const Frame& b) {
  return a.rows == b.rows && a.cols == b.cols && a.cursor_row == b.cursor_row &&
         a.cursor_col == b.cursor_col && a.cursor_visible == b.cursor_visible && a.cells == b.cells;
}

struct Display {
  bool live = false;               // the screen is drawn on a terminal, `fd`
  int fd = STDOUT_FILENO;          // standard output, or standard error (see open_display)
  bool text_at_end = false;        // standard output gets the final screen as text
  bool text_refused = false;       // ... and would not take it
  bool keyboard_terminal = false;  // standard input is a terminal
  bool closed = false;
  bool broken = false;     // the terminal refused output: drawing has stopped for good
  bool drawn_any = false;  // `drawn` is what the terminal shows
  CellColours colours = CellColours::own;
  int rows = pc_screen_rows;  // the terminal's size, live mode
  int cols = pc_screen_cols;
  Frame drawn;
  const Frame* held = nullptr;  // a frame held back by the frame interval, not yet drawn
};

// A plain global, not a function's static: every write to the screen model asks whether a
// frame is due, and nothing uses the display before main.
Display the_display;

Display& display() {
  return the_display;
}

// Writes all of `text` to `fd`; output refused (EIO, EPIPE, a full disk) sets `refused`,
// and nothing more is written there.
void send_to(int fd, std::string_view text, bool& refused) {
  while (!text.empty() && !refused) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, -1);
    } else {
      refused = true;
    }
  }
}

// One write loop per frame; a terminal that has gone ends drawing quietly.
void send(std::string_view text) {
  Display& d = display();
  send_to(d.fd, text, d.broken);
}

// The terminal's size, or 25 x 80 when it does not say.
ScreenSize terminal_size() {
  winsize ws{};
  if (ioctl(display().fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {};
  return {ws.ws_row, ws.ws_col};
}

// A positive whole number from the environment, or 0.
long size_from_environment(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return 0;
  long value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    value = value * 10 + (*p - '0');
    if (value > largest_size) return 0;
  }
  return value;
}

// The part of `frame` that fits on a terminal of rows x cols.
Frame clipped(const Frame& frame, int rows, int cols) {
  Frame part;
  part.rows = std::min(frame.rows, rows);
  part.cols = std::min(frame.cols, cols);
  part.cells.reserve(static_cast<std::size_t>(part.rows) * static_cast<std::size_t>(part.cols));
  for (int r = 1; r <= part.rows; ++r) {
    for (int c = 1; c <= part.cols; ++c) part.cells.push_back(frame.at(r, c));
  }
  part.cursor_row = std::min(frame.cursor_row, part.rows);
  part.cursor_col = std::min(frame.cursor_col, part.cols);
  part.cursor_visible = frame.cursor_visible;
  return part;
}

// The lowest row holding anything the program wrote; 0 when every row is blank.
int lowest_written_row(const Frame& frame) {
  constexpr Cell blank{' ', normal_colour};
  for (int r = frame.rows; r >= 1; --r) {
    for (int c = 1; c <= frame.cols; ++c) {
      if (!(frame.at(r, c) == blank)) return r;
    }
  }
  return 0;
}

void note_continued(int) {
  continued_in_front_wait = 1;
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

void draw(const Frame& frame) {
  Display& d = display();
  take_job_control_events();
  bool repaint = !d.drawn_any;
  TerminalModes& modes = terminal_modes();
  if (modes.repaint_needed) {
    modes.repaint_needed = false;
    repaint = true;
  }
  if (size_changed) {
    size_changed = 0;
    const ScreenSize size = terminal_size();
    d.rows = size.rows;
    d.cols = size.cols;
    repaint = true;
  }
  d.held = nullptr;
  if (d.broken) return;
  const bool fits = frame.rows <= d.rows && frame.cols <= d.cols;
  const Frame part = fits ? Frame{} : clipped(frame, d.rows, d.cols);
  const Frame& shown = fits ? frame : part;
  if (!repaint && same_picture(shown, d.drawn)) return;
  send(frame_difference(repaint ? nullptr : &d.drawn, shown, d.colours));
  d.drawn = shown;
  d.drawn_any = true;
  start_frame_interval(frame_interval_ms);
}

// After a line on standard error: a terminal there shows it over the screen's cells.
void note_error_line() {
  if (isatty(STDERR_FILENO) == 1) terminal_modes().repaint_needed = true;
}

}  // namespace

ScreenSize open_display(CellColours colours) {
  wait_until_in_front();
  Display& d = display();
  d = Display{};
  d.colours = colours;
  d.keyboard_terminal = isatty(STDIN_FILENO) == 1;
  // Keys typed at a terminal while standard output goes to a file or a pipe: the screen is
  // drawn on standard error when that is a terminal, so the user sees what is asked and
  // typed, and standard output still gets the final screen as text.
  const bool output_terminal = isatty(STDOUT_FILENO) == 1;
  d.text_at_end = !output_terminal;
  if (!output_terminal && d.keyboard_terminal && isatty(STDERR_FILENO) == 1) d.fd = STDERR_FILENO;
  d.live = output_terminal || d.fd == STDERR_FILENO;
  ScreenSize size;
  if (d.live) {
    size = terminal_size();
  } else {
    const long lines = size_from_environment("LINES");
    const long columns = size_from_environment("COLUMNS");
    if (lines > 0 && columns > 0) size = {static_cast<int>(lines), static_cast<int>(columns)};
  }
  d.rows = size.rows;
  d.cols = size.cols;
  if (d.live) open_frame_timer();
  // A file call that may block first draws the frame held back, so that what the user
  // sees is up to date while the program waits.
  set_before_blocking(draw_pending_frame);
  // A signal that cuts a file call's wait short may ask for a stop or follow a resume, and
  // a line the file calls write on standard error stands over the screen's cells when that
  // is a terminal: the next frame repaints them all.
  set_after_wait_signal(take_job_control_events);
  set_after_error_line(note_error_line);

  terminal_modes().live_output = d.live;
  terminal_modes().screen_fd = d.fd;
  // Handlers first, so that no break can leave the terminal in raw mode; from here on no
  // break is lost.
  break_requested = 0;
  install_signal_handlers(d.live || d.keyboard_terminal, d.live);
  if (d.keyboard_terminal) enter_raw_mode(STDIN_FILENO);
  return size;
}

bool display_is_live() {
  return display().live && display().fd == STDOUT_FILENO;
}

bool standard_error_shows_screen() {
  const Display& d = display();
  if (!d.live) return false;
  if (d.fd == STDERR_FILENO) return true;
  struct stat screen {};
  struct stat errors {};
  return fstat(d.fd, &screen) == 0 && fstat(STDERR_FILENO, &errors) == 0 &&
         S_ISCHR(errors.st_mode) && screen.st_rdev == errors.st_rdev;
}

bool keyboard_is_terminal() {
  return display().keyboard_terminal;
}

void refresh_display(const Frame& frame) {
  Display& d = display();
  if (!d.live) {
    // The stop and resume signals are caught only when the keyboard is a terminal.
    if (d.keyboard_terminal && (suspend_requested || resumed)) take_job_control_events();
    return;
  }
  if (d.drawn_any && !frame_due) {
    d.held = &frame;
    return;
  }
  draw(frame);
}

void draw_pending_frame() {
  Display& d = display();
  if (d.held == nullptr || !frame_due) return;
  const int saved_errno = errno;
  draw(*d.held);
  errno = saved_errno;
}

void sync_display(const Frame& frame) {
  if (display().live) {
    draw(frame);
  } else {
    take_job_control_events();
  }
}

void close_display(const Frame& frame) {
  Display& d = display();
  if (d.closed) return;
  d.closed = true;
  set_before_blocking(nullptr);
  if (d.live) {
    draw(frame);
    // The shell's prompt goes to column 1 of the row below everything the program wrote,
    // on a fresh row scrolled up when that was the last one.
    std::string out(default_colours);
    const int below = lowest_written_row(d.drawn) + 1;
    if (below <= d.rows) {
      append_move(out, below, 1);
    } else {
      append_move(out, d.rows, 1);
      out += '\n';
    }
    out += show_cursor;
    send(out);
  }
  if (d.text_at_end) send_to(STDOUT_FILENO, frame_text(frame), d.text_refused);
  if (d.live) close_frame_timer();
  leave_raw_mode();
  drop_job_control();
}

bool display_output_failed() {
  return display().text_refused;
}

bool ring_bell() {
  if (!display_is_live()) return false;
  send("\a");
  return true;
}

}  // namespace vornex
