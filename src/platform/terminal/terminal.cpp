#include "platform/terminal/terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/files/display_hooks.h"
#include "platform/process/signal_flags.h"
#include "platform/process/signals.h"
#include "platform/process/standard_handles.h"
#include "platform/terminal/frame_render.h"
#include "platform/terminal/frame_timer.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/terminal_calls.h"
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
  int fd = standard_output;        // standard output, or standard error (see open_display)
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

// One write loop per frame; a terminal that has gone ends drawing quietly.
void send(std::string_view text) {
  Display& d = display();
  write_all_bytes(d.fd, text, d.broken);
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
    const ScreenSize size = terminal_size(d.fd);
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
  draw_frame(d.fd, repaint ? nullptr : &d.drawn, shown, d.colours, d.broken);
  d.drawn = shown;
  d.drawn_any = true;
  start_frame_interval(frame_interval_ms);
}

// After a line on standard error: a terminal there shows it over the screen's cells.
void note_error_line() {
  if (is_terminal(standard_error)) terminal_modes().repaint_needed = true;
}

}  // namespace

ScreenSize open_display(CellColours colours) {
  wait_until_in_front();
  Display& d = display();
  d = Display{};
  d.colours = colours;
  d.keyboard_terminal = is_terminal(standard_input);
  // Keys typed at a terminal while standard output goes to a file or a pipe: the screen is
  // drawn on standard error when that is a terminal, so the user sees what is asked and
  // typed, and standard output still gets the final screen as text.
  const bool output_terminal = is_terminal(standard_output);
  d.text_at_end = !output_terminal;
  if (!output_terminal && d.keyboard_terminal && is_terminal(standard_error)) {
    d.fd = standard_error;
  }
  d.live = output_terminal || d.fd == standard_error;
  ScreenSize size;
  if (d.live) {
    size = terminal_size(d.fd);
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
  if (d.live) enter_screen_mode(d.fd);
  if (d.keyboard_terminal) enter_raw_mode(standard_input);
  return size;
}

bool display_is_live() {
  return display().live && display().fd == standard_output;
}

bool standard_error_shows_screen() {
  const Display& d = display();
  if (!d.live) return false;
  if (d.fd == standard_error) return true;
  return same_terminal(d.fd, standard_error);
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
  if (d.drawn_any && !frame_is_due()) {
    d.held = &frame;
    return;
  }
  draw(frame);
}

void draw_pending_frame() {
  Display& d = display();
  if (d.held == nullptr || !frame_is_due()) return;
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
    if (!d.broken) leave_screen(d.fd, lowest_written_row(d.drawn) + 1, d.rows, d.broken);
  }
  if (d.text_at_end) write_all_bytes(standard_output, frame_text(frame), d.text_refused);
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
