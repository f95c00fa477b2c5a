#include "platform/terminal/console_keys.h"

#include <algorithm>

namespace vornex {

namespace {

namespace mod = console_modifier;
namespace vk = console_key;

bool is_high_surrogate(char32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low_surrogate(char32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The modifier parameter of an xterm sequence: 1 plus Shift 1, Alt 2, Ctrl 4; 1 for none.
int modifier_parameter(uint32_t modifiers) {
  int m = 1;
  if ((modifiers & mod::shift) != 0) m += 1;
  if ((modifiers & (mod::left_alt | mod::right_alt)) != 0) m += 2;
  if ((modifiers & (mod::left_ctrl | mod::right_ctrl)) != 0) m += 4;
  return m;
}

// ESC [ final, or ESC [ 1 ; m final with modifiers (the cursor keys, Home, End).
std::string cursor_sequence(char final, uint32_t modifiers) {
  const int m = modifier_parameter(modifiers);
  if (m == 1) return std::string("\x1b[") + final;
  return "\x1b[1;" + std::to_string(m) + final;
}

// ESC [ n ~, or ESC [ n ; m ~ with modifiers (Insert, Delete, the page keys, F5 on).
std::string tilde_sequence(int n, uint32_t modifiers) {
  const int m = modifier_parameter(modifiers);
  std::string s = "\x1b[" + std::to_string(n);
  if (m != 1) s += ";" + std::to_string(m);
  return s + "~";
}

// The parameters of F5..F24 in xterm's numbering, which skips 16, 22, 27 and 30.
constexpr int function_key_numbers[] = {15, 17, 18, 19, 20, 21, 23, 24, 25, 26,
                                        28, 29, 31, 32, 33, 34, 42, 43, 44, 45};

// The escape sequence of a key that gives no character; empty for none.
std::string sequence_of_key(uint16_t key, uint32_t modifiers) {
  switch (key) {
    case vk::up:
      return cursor_sequence('A', modifiers);
    case vk::down:
      return cursor_sequence('B', modifiers);
    case vk::right:
      return cursor_sequence('C', modifiers);
    case vk::left:
      return cursor_sequence('D', modifiers);
    case vk::clear:
      return cursor_sequence('E', modifiers);
    case vk::end:
      return cursor_sequence('F', modifiers);
    case vk::home:
      return cursor_sequence('H', modifiers);
    case vk::insert:
      return tilde_sequence(2, modifiers);
    case vk::delete_key:
      return tilde_sequence(3, modifiers);
    case vk::page_up:
      return tilde_sequence(5, modifiers);
    case vk::page_down:
      return tilde_sequence(6, modifiers);
    case vk::applications:
      return tilde_sequence(29, modifiers);
    default:
      break;
  }
  if (key >= vk::f1 && key < vk::f1 + 4) {
    const char final = static_cast<char>('P' + (key - vk::f1));
    const int m = modifier_parameter(modifiers);
    if (m == 1) return std::string("\x1bO") + final;
    return "\x1b[1;" + std::to_string(m) + final;
  }
  if (key >= vk::f1 + 4 && key <= vk::f24) {
    return tilde_sequence(function_key_numbers[key - vk::f1 - 4], modifiers);
  }
  return {};
}

// The bytes of a key, once; empty for a key that sends nothing.
std::string bytes_of_key(const ConsoleKeyEvent& event, char32_t character) {
  const uint32_t m = event.modifiers;
  const bool alt = (m & (mod::left_alt | mod::right_alt)) != 0;
  const bool ctrl = (m & (mod::left_ctrl | mod::right_ctrl)) != 0;
  // Alt alone puts ESC before the key's bytes; with Ctrl as well it is AltGr, whose
  // characters are the layout's own.
  const std::string alt_prefix = alt && !ctrl ? "\x1b" : "";
  switch (event.virtual_key) {
    case vk::enter:
      return alt_prefix + "\r";
    case vk::backspace:
      return alt_prefix + (ctrl ? "\x08" : "\x7f");
    case vk::escape:
      return alt_prefix + "\x1b";
    case vk::tab:
      if ((m & mod::shift) != 0) return "\x1b[Z";
      break;
    default:
      break;
  }
  if (character == 0) return sequence_of_key(event.virtual_key, m);
  std::string out = alt_prefix;
  append_utf8(out, character);
  return out;
}

// A terminal raises a signal for these bytes instead of sending them: Ctrl+C's interrupt
// and Ctrl+\'s quit, both the break here.
bool is_break_character(char32_t c) {
  return c == 0x03 || c == 0x1C;
}

}  // namespace

bool append_console_key_bytes(const ConsoleKeyEvent& event, ConsoleKeyState& state,
                              std::string& out) {
  ConsoleKeyEvent key = event;
  if (!key.key_down) {
    // A character typed as Alt and keypad digits comes when Alt is let go; any other key
    // let go sends nothing.
    if (key.virtual_key != vk::alt || key.unit == 0) return false;
    key.modifiers = 0;
    key.repeat_count = 1;
  }
  if (key.virtual_key == vk::cancel) return true;  // Ctrl+Break
  char32_t character = key.unit;
  const char16_t high = state.high_surrogate;
  state.high_surrogate = 0;
  if (is_high_surrogate(character)) {
    state.high_surrogate = key.unit;
    return false;
  }
  if (is_low_surrogate(character)) {
    if (high == 0) return false;  // half a character
    character = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (character - 0xDC00);
  }
  if (is_break_character(character)) return true;
  const std::string once = bytes_of_key(key, character);
  for (int i = 0, n = std::max<int>(1, key.repeat_count); i < n; ++i) out += once;
  return false;
}

}  // namespace vornex
