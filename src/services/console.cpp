#include "services/console.h"

#include <algorithm>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "services/errors.h"
#include "services/utf8_characters.h"

namespace vornex {

namespace {

// The line editor holds at most this many characters.
constexpr std::size_t max_line_length = 255;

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

bool fits_on_row(std::size_t length) {
  const Screen& s = screen();
  if (s.wrap_pending) return true;  // the write starts on a fresh bottom row anyway
  const auto cols = static_cast<std::size_t>(s.frame.cols);
  return length > cols || static_cast<std::size_t>(s.frame.cursor_col) + length - 1 <= cols;
}

void write_with_row_rule(std::string_view text) {
  if (text.empty()) return;
  if (!fits_on_row(text.size())) end_line();
  write_characters(text);
}

// Backspace: the cursor steps back one cell, which is blanked; the cursor stays on it.
// Returns false when nothing could be removed.
bool rub_out(std::string& line) {
  Screen& s = screen();
  Frame& f = s.frame;
  if (line.empty()) return false;
  if (s.wrap_pending) {
    s.wrap_pending = false;  // back onto the bottom-right cell
  } else if (f.cursor_row == 1 && f.cursor_col == 1) {
    return false;
  } else if (f.cursor_col == 1) {
    --f.cursor_row;
    f.cursor_col = f.cols;
  } else {
    --f.cursor_col;
  }
  f.at(f.cursor_row, f.cursor_col) = blank_cell;
  line.pop_back();
  return true;
}

// Backspace or Left: the last typed character goes, every byte and cell of it when it is
// a UTF-8 character of several bytes. A character that cannot go whole, as the cursor
// would have to pass row 1, column 1, stays whole.
void rub_out_character(std::string& line) {
  const std::size_t bytes = last_character_length(line);
  if (bytes > 1) {
    const Screen& s = screen();
    const Frame& f = s.frame;
    const std::size_t cells_behind = static_cast<std::size_t>(f.cursor_row - 1) * f.cols +
                                     static_cast<std::size_t>(f.cursor_col - 1) +
                                     (s.wrap_pending ? 1 : 0);
    if (cells_behind < bytes) return;
  }
  for (std::size_t i = 0; i < bytes; ++i) rub_out(line);
}

void append_typed(std::string& line, uint8_t code) {
  if (line.size() >= max_line_length) return;
  line.push_back(static_cast<char>(code));
  write_characters(std::string_view(&line.back(), 1));
}

// Reads one line of keys, echoing them, until Enter.
std::string edit_line() {
  Frame& f = screen().frame;
  std::string line;
  for (;;) {
    check_break();
    f.cursor_visible = true;
    sync_display();
    Key key;
    const KeyWait got = wait_key(key);
    if (got == KeyWait::interrupted) continue;
    if (got == KeyWait::input_ended) {
      // Nobody is left to answer: treat it as the break key, at this check point.
      break_requested = 1;
      continue;
    }
    switch (key.kind) {
      case KeyKind::enter:
        f.cursor_visible = false;
        refresh_display(f);
        return line;
      case KeyKind::backspace:
        rub_out_character(line);
        break;
      case KeyKind::escape:
        while (rub_out(line)) {
        }
        break;
      case KeyKind::character:
        append_typed(line, key.code);
        break;
      case KeyKind::no_code:
        append_typed(line, 0);
        break;
    }
  }
}

}  // namespace

Screen& screen() {
  static Screen the_screen;
  return the_screen;
}

void open_console(int rows, int cols, int cursor_row, int cursor_col) {
  Screen& s = screen();
  s.frame.rows = rows;
  s.frame.cols = cols;
  s.frame.cells.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), blank_cell);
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
  if (row < 1 || row > s.frame.rows || col < 1 || col > s.frame.cols) raise_error(5);
  s.frame.cursor_row = row;
  s.frame.cursor_col = col;
  s.wrap_pending = false;
}

void write_characters(std::string_view text) {
  if (text.empty()) return;
  Screen& s = screen();
  Frame& f = s.frame;
  if (f.cells.empty()) return;  // no screen to write on
  take_pending_wrap();
  if (static_cast<std::size_t>(f.cursor_col) + text.size() <= static_cast<std::size_t>(f.cols)) {
    // The whole text fits before the row's last cell: no wrap, no scroll.
    Cell* cell = &f.at(f.cursor_row, f.cursor_col);
    for (const char c : text) *cell++ = Cell{static_cast<uint8_t>(c), normal_colour};
    f.cursor_col += static_cast<int>(text.size());
    refresh_display(f);
    return;
  }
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
  refresh_display(f);
}

void end_line() {
  Screen& s = screen();
  Frame& f = s.frame;
  if (f.cells.empty()) return;
  take_pending_wrap();
  if (f.cursor_row < f.rows) {
    ++f.cursor_row;
  } else {
    scroll_up();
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

Real prompt_number(std::string_view prompt) {
  std::string text(prompt);
  text += "? ";
  write_characters(text);
  const std::string line = edit_line();
  end_line();
  return read_typed_number(line);
}

std::string prompt_line(std::string_view prompt) {
  write_characters(prompt);
  std::string line = edit_line();
  end_line();
  return line;
}

bool is_blank(std::string_view text) {
  // Eight characters at a time: every line of the bank is looked at, most of them 80
  // characters long once padded.
  constexpr uint64_t eight_blanks = 0x2020202020202020;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t eight;
    std::memcpy(&eight, text.data() + i, sizeof eight);
    if (eight != eight_blanks) return false;
  }
  for (; i < text.size(); ++i) {
    if (text[i] != ' ') return false;
  }
  return true;
}

void check_break() {
  if (!break_requested) return;
  break_requested = 0;
  discard_typed_keys();
  end_program(break_exit_status);
}

void sync_display() {
  sync_display(screen().frame);
}

}  // namespace vornex
