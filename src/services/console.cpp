#include "services/console.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "services/error_numbers.h"
#include "services/errors.h"
#include "services/program_end.h"

namespace vornex {

namespace {

constexpr Cell blank_cell{' ', normal_colour};

void scroll_up() {
  Frame& f = screen().frame;
  std::copy(f.cells.begin() + f.cols, f.cells.end(), f.cells.begin());
  std::fill(f.cells.end() - f.cols, f.cells.end(), blank_cell);
}

// Scrolls away the bottom row that a character in the bottom-right cell filled.
void take_pending_wrap() {
  Screen& s = screen();
  if (!s.wrap_pending) return;
  scroll_up();
  s.frame.cursor_col = 1;
  s.wrap_pending = false;
}

// Cells of the normal colour for `count` characters, written from `to` on, for
// half <= count <= 2 * half: the first `half` characters and the last `half` (which
// overlap when count is less than 2 * half) go through one fixed-size block, which the
// compiler widens with a few vector instructions. Cells written twice get the same value.
template <std::size_t half>
void put_ends(Cell* to, const char* from, std::size_t count) {
  unsigned char codes[2 * half];
  std::memcpy(codes, from, half);
  std::memcpy(codes + half, from + count - half, half);
  Cell cells[2 * half];
  for (std::size_t i = 0; i < 2 * half; ++i) cells[i] = Cell{codes[i], normal_colour};
  std::memcpy(to, cells, half * sizeof(Cell));
  std::memcpy(to + count - half, cells + half, half * sizeof(Cell));
}

inline void put_cells(Cell* to, const char* from, std::size_t count) {
  static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable_v<Cell>);
  if (count < 8) {
    if (count >= 4) {
      put_ends<4>(to, from, count);
    } else if (count >= 2) {
      put_ends<2>(to, from, count);
    } else if (count == 1) {
      *to = Cell{static_cast<uint8_t>(*from), normal_colour};
    }
  } else if (count < 16) {
    put_ends<8>(to, from, count);
  } else if (count <= 32) {
    put_ends<16>(to, from, count);
  } else {
    // Longer than the program's own texts: a plain loop, which the compiler vectorises.
    for (std::size_t i = 0; i < count; ++i)
      to[i] = Cell{static_cast<uint8_t>(from[i]), normal_colour};
  }
}

bool fits_on_row(std::size_t length) {
  const Screen& s = screen();
  if (s.wrap_pending) return true;  // the write starts on a fresh bottom row anyway
  const auto cols = static_cast<std::size_t>(s.frame.cols);
  return length > cols || static_cast<std::size_t>(s.frame.cursor_col) + length - 1 <= cols;
}

// Writes a text that ends before the row's last cell, when no scroll is pending, and says
// whether it did: the usual write, with no wrap and no scroll to work out. Nothing is
// written otherwise, nor when there is no screen (no columns).
inline bool write_within_row(std::string_view text) {
  Screen& s = screen();
  Frame& f = s.frame;
  const std::size_t end = static_cast<std::size_t>(f.cursor_col) + text.size();
  if (s.wrap_pending || end > static_cast<std::size_t>(f.cols)) return false;
  put_cells(&f.at(f.cursor_row, f.cursor_col), text.data(), text.size());
  f.cursor_col = static_cast<int>(end);
  return true;
}

// write_characters for a text that may wrap or scroll, on a screen that is open.
void write_wrapping(std::string_view text) {
  Screen& s = screen();
  Frame& f = s.frame;
  take_pending_wrap();
  if (write_within_row(text)) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    f.at(f.cursor_row, f.cursor_col) = Cell{static_cast<uint8_t>(text[i]), normal_colour};
    if (f.cursor_col < f.cols) {
      ++f.cursor_col;
    } else if (f.cursor_row < f.rows) {
      ++f.cursor_row;
      f.cursor_col = 1;
    } else if (i + 1 < text.size()) {
      scroll_up();
      f.cursor_col = 1;
    } else {
      s.wrap_pending = true;
    }
  }
}

// Out of line: inlined into the paper writer's loop, the copy's fixed-size
// blocks were no longer widened with vector instructions, and cost ten times as much.
[[gnu::noinline]] void write_with_row_rule(std::string_view text) {
  if (text.empty()) return;
  if (!write_within_row(text)) {
    if (screen().frame.cells.empty()) return;  // no screen to write on
    if (!fits_on_row(text.size())) end_line();
    write_wrapping(text);
  }
  refresh_display(screen().frame);
}

}  // namespace

void open_console(int rows, int cols, int cursor_row, int cursor_col) {
  Screen& s = screen();
  // The cells first: the size says there is a screen only once they are there.
  s.frame.cells.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), blank_cell);
  s.frame.rows = rows;
  s.frame.cols = cols;
  s.frame.cursor_row = std::clamp(cursor_row, 1, rows);
  s.frame.cursor_col = std::clamp(cursor_col, 1, cols);
  s.frame.cursor_visible = false;
  s.wrap_pending = false;
}

void clear_screen() {
  Screen& s = screen();
  std::fill(s.frame.cells.begin(), s.frame.cells.end(), blank_cell);
  s.frame.cursor_row = 1;
  s.frame.cursor_col = 1;
  s.wrap_pending = false;
  refresh_display(s.frame);
}

void locate(int16_t row, int16_t col) {
  Screen& s = screen();
  if (row < 1 || row > s.frame.rows || col < 1 || col > s.frame.cols)
    raise_error(error_argument_out_of_range);
  s.frame.cursor_row = row;
  s.frame.cursor_col = col;
  s.wrap_pending = false;
}

void write_characters(std::string_view text) {
  if (text.empty()) return;
  if (!write_within_row(text)) {
    if (screen().frame.cells.empty()) return;  // no screen to write on
    write_wrapping(text);
  }
  refresh_display(screen().frame);
}

void end_line() {
  Screen& s = screen();
  Frame& f = s.frame;
  if (!s.wrap_pending && f.cursor_row < f.rows) {
    ++f.cursor_row;  // the usual case: no scroll
  } else {
    if (f.cells.empty()) return;
    take_pending_wrap();
    if (f.cursor_row < f.rows) {
      ++f.cursor_row;
    } else {
      scroll_up();
    }
  }
  f.cursor_col = 1;
  refresh_display(f);
}

void print_text(std::string_view text) {
  check_break();
  write_with_row_rule(text);
}

void print_number(Real x) {
  check_break();
  if (pending_arithmetic_error != 0) raise_error(pending_arithmetic_error);
  write_with_row_rule(format_number(x));
}

void print_integer(int64_t n) {
  check_break();
  if (pending_arithmetic_error != 0) raise_error(pending_arithmetic_error);
  write_with_row_rule(format_integer(n));
}

void print_count(const CountText& count) {
  check_break();
  if (pending_arithmetic_error != 0) raise_error(pending_arithmetic_error);
  write_with_row_rule(count.text());
}

void check_break() {
  if (break_requested) end_by_break();
}

void end_by_break() {
  break_requested = 0;
  discard_typed_keys();
  end_program(break_exit_status);
}

void flush_screen() {
  sync_display(screen().frame);
}

bool screen_shown_only_at_end() {
  // Keys from a terminal or standard output to one: the screen is drawn as the program
  // runs (live mode), or job control is watched at every write.
  return !keyboard_is_terminal() && !display_is_live();
}

int64_t largest_count_shown_at_end(int16_t row, int col) {
  const Frame& f = screen().frame;
  if (!screen_shown_only_at_end() || f.rows <= row) return -1;
  const int digits_that_fit = f.cols - col - 2;
  if (digits_that_fit < 1) return -1;
  constexpr int64_t largest = int64_t{1} << 56;
  int64_t count = 0;
  for (int d = 0; d < digits_that_fit && count < largest; ++d) count = count * 10 + 9;
  return count;
}

bool check_point_stops() {
  return break_requested != 0 || pending_arithmetic_error != 0;
}

}  // namespace vornex
