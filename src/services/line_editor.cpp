// The line editor: keys read and echoed at the cursor until Enter, with Backspace, Left
// and Escape to take back what was typed.
#include "services/line_editor.h"

#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "services/console.h"
#include "services/number_text.h"
#include "services/utf8_characters.h"

namespace vornex {

namespace {

// The line editor holds at most this many characters.
constexpr std::size_t max_line_length = 255;

constexpr Cell blank_cell{' ', normal_colour};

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

// Reads one line of keys, echoing them, until Enter. Piped input that ends after a key
// of this line ends the line as Enter would, as line readers take a last line without its
// line end; input that ends before any key of it is the break. A terminal's input does
// not end that way: when it goes, nobody is left to answer.
std::string edit_line() {
  Frame& f = screen().frame;
  std::string line;
  bool key_taken = false;
  for (;;) {
    check_break();
    f.cursor_visible = true;
    flush_screen();
    Key key;
    const KeyWait got = wait_key(key);
    if (got == KeyWait::interrupted) continue;
    if (got == KeyWait::input_ended) {
      if (!key_taken || keyboard_is_terminal()) {
        // Nobody is left to answer: treat it as the break key, at this check point.
        break_requested = 1;
        continue;
      }
      key = Key{KeyKind::enter, '\r'};
    }
    key_taken = true;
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

// Shows a given answer as its keys would have: echoed at the cursor, and the line ended.
void show_given(std::string_view answer) {
  check_break();
  write_characters(answer.substr(0, max_line_length));
  end_line();
}

}  // namespace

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

Real answer_number(std::string_view prompt, std::string_view answer) {
  std::string text(prompt);
  text += "? ";
  write_characters(text);
  show_given(answer);
  return read_typed_number(answer.substr(0, max_line_length));
}

std::string answer_line(std::string_view prompt, std::string_view answer) {
  write_characters(prompt);
  show_given(answer);
  return std::string(answer.substr(0, max_line_length));
}

}  // namespace vornex
