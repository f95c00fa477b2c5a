#include "platform/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/colour_choice.h"
#include "platform/frame_timer.h"
#include "platform/keyboard.h"
#include "platform/signals.h"

namespace vornex {

namespace {

// What each character code shows: ASCII for 32..126, the PC's code page 437 pictures for
// the rest, code 0 a blank.
constexpr char32_t code_page_437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct Glyph {
  char bytes[4] = {};
  uint8_t size = 0;
};

constexpr Glyph utf8_of(char32_t c) {
  Glyph g;
  if (c < 0x80) {
    g.bytes[0] = static_cast<char>(c);
    g.size = 1;
  } else if (c < 0x800) {
    g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 2;
  } else {
    g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 3;
  }
  return g;
}

constexpr std::array<Glyph, 256> glyphs = [] {
  std::array<Glyph, 256> all{};
  for (int code = 0; code < 256; ++code) all[code] = utf8_of(code_page_437[code]);
  return all;
}();

// Light grey on black for the cells; the default colours for anything else.
constexpr std::string_view cell_colours = "\x1b[37;40m";
constexpr std::string_view default_colours = "\x1b[0m";
constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view show_cursor = "\x1b[?25h";

// At most one frame per this many milliseconds from refresh_display; a frame held back is
// drawn once the interval has passed, at the next write or before a call that may block.
constexpr int frame_interval_ms = 16;

// Screen sizes taken from the environment beyond this are not believed.
constexpr long largest_size = 9999;

void append_move(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

bool same_picture(const Frame& a, const Frame& b) {
  return a.rows == b.rows && a.cols == b.cols && a.cursor_row == b.cursor_row &&
         a.cursor_col == b.cursor_col && a.cursor_visible == b.cursor_visible && a.cells == b.cells;
}

struct Display {
  bool live = false;
  bool closed = false;
  bool broken = false;     // the terminal refused output: drawing has stopped for good
  bool drawn_any = false;  // `drawn` is what the terminal shows
  int rows = 25;           // the terminal's size, live mode
  int cols = 80;
  Frame drawn;
  const Frame* held = nullptr;  // a frame held back by the frame interval, not yet drawn
};

Display& display() {
  static Display the_display;
  return the_display;
}

// One write loop per frame; a terminal that has gone (EIO, EPIPE) ends drawing quietly.
void send(std::string_view text) {
  Display& d = display();
  while (!text.empty() && !d.broken) {
    const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, -1);
    } else {
      d.broken = true;
    }
  }
}

// The terminal's size, or 25 x 80 when it does not say.
ScreenSize terminal_size() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {};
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
  send(frame_difference(repaint ? nullptr : &d.drawn, shown));
  d.drawn = shown;
  d.drawn_any = true;
  start_frame_interval(frame_interval_ms);
}

}  // namespace

ScreenSize open_display() {
  Display& d = display();
  d = Display{};
  d.live = isatty(STDOUT_FILENO) == 1;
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

  const bool keyboard_terminal = isatty(STDIN_FILENO) == 1;
  terminal_modes().live_output = d.live;
  // Handlers first, so that no break can leave the terminal in raw mode; from here on no
  // break is lost.
  break_requested = 0;
  install_signal_handlers(d.live || keyboard_terminal, d.live);
  if (keyboard_terminal) enter_raw_mode(STDIN_FILENO);
  return size;
}

bool display_is_live() {
  return display().live;
}

void refresh_display(const Frame& frame) {
  Display& d = display();
  if (!d.live) {
    if (suspend_requested || resumed) take_job_control_events();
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
  } else {
    send(frame_text(frame));
  }
  if (d.live) close_frame_timer();
  leave_raw_mode();
  drop_job_control();
}

bool display_output_failed() {
  return display().broken;
}

void ring_bell() {
  if (display().live) send("\a");
}

std::string_view glyph_of(unsigned char code) {
  const Glyph& g = glyphs[code];
  return {g.bytes, g.size};
}

std::string frame_text(const Frame& frame) {
  std::string text;
  std::size_t kept = 0;  // the text up to the last row that is not empty
  for (int r = 1; r <= frame.rows; ++r) {
    const std::size_t row_start = text.size();
    for (int c = 1; c <= frame.cols; ++c) text += glyph_of(frame.at(r, c).code);
    // Only the blank glyph holds a space byte, so trailing blanks can be cut bytewise.
    while (text.size() > row_start && text.back() == ' ') text.pop_back();
    const bool empty = text.size() == row_start;
    text += '\n';
    if (!empty) kept = text.size();
  }
  text.resize(kept);
  return text;
}

std::string frame_difference(const Frame* before, const Frame& now) {
  constexpr int short_gap = 4;
  std::string out;
  const bool full = before == nullptr || before->rows != now.rows || before->cols != now.cols;
  // Where the terminal's cursor stands while cells are written; 0 when not known.
  int at_row = 0;
  int at_col = 0;
  if (full) {
    out += default_colours;
    out += "\x1b[H\x1b[2J";
    out += hide_cursor;
    at_row = 1;
    at_col = 1;
  }
  const bool coloured = cells_in_colour();
  bool colours_set = false;
  for (int r = 1; r <= now.rows; ++r) {
    for (int c = 1; c <= now.cols; ++c) {
      const Cell& cell = now.at(r, c);
      if (!full && before->at(r, c) == cell) continue;
      if (!colours_set) {
        // The cursor would flicker along while the cells are written.
        if (!full && before->cursor_visible) out += hide_cursor;
        if (coloured) out += cell_colours;
        colours_set = true;
      }
      if (at_row == r && at_col < c && c - at_col <= short_gap) {
        // A few unchanged cells cost less written again than skipped with a move.
        for (int k = at_col; k < c; ++k) out += glyph_of(now.at(r, k).code);
      } else if (at_row != r || at_col != c) {
        append_move(out, r, c);
      }
      out += glyph_of(cell.code);
      // After the last column the terminal waits to wrap: the next cell needs a move.
      at_row = c < now.cols ? r : 0;
      at_col = c + 1;
    }
  }
  if (colours_set && coloured) out += default_colours;
  append_move(out, std::clamp(now.cursor_row, 1, std::max(1, now.rows)),
              std::clamp(now.cursor_col, 1, std::max(1, now.cols)));
  out += now.cursor_visible ? show_cursor : hide_cursor;
  return out;
}

}  // namespace vornex
