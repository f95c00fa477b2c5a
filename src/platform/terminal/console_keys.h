// The keys of a console that reports key events (the Windows console) as the bytes an
// xterm-style terminal sends for the same keys, so that one key decoder (keyboard.h) serves
// both and the line editor sees the same keys on every system. Pure: the event is a record
// of its own, filled from the system's, and the translation is checked without a console.
#pragma once

#include <cstdint>
#include <string>

namespace vornex {

// The modifier bits of a key event, valued as the console reports them.
namespace console_modifier {
inline constexpr uint32_t right_alt = 0x0001;
inline constexpr uint32_t left_alt = 0x0002;
inline constexpr uint32_t right_ctrl = 0x0004;
inline constexpr uint32_t left_ctrl = 0x0008;
inline constexpr uint32_t shift = 0x0010;
}  // namespace console_modifier

// The virtual key codes the translation tells apart, valued as the console reports them.
namespace console_key {
inline constexpr uint16_t cancel = 0x03;  // Break with Ctrl held
inline constexpr uint16_t backspace = 0x08;
inline constexpr uint16_t tab = 0x09;
inline constexpr uint16_t clear = 0x0C;  // keypad 5 without Num Lock
inline constexpr uint16_t enter = 0x0D;
inline constexpr uint16_t shift = 0x10;
inline constexpr uint16_t control = 0x11;
inline constexpr uint16_t alt = 0x12;
inline constexpr uint16_t escape = 0x1B;
inline constexpr uint16_t page_up = 0x21;
inline constexpr uint16_t page_down = 0x22;
inline constexpr uint16_t end = 0x23;
inline constexpr uint16_t home = 0x24;
inline constexpr uint16_t left = 0x25;
inline constexpr uint16_t up = 0x26;
inline constexpr uint16_t right = 0x27;
inline constexpr uint16_t down = 0x28;
inline constexpr uint16_t insert = 0x2D;
inline constexpr uint16_t delete_key = 0x2E;
inline constexpr uint16_t applications = 0x5D;  // the menu key
inline constexpr uint16_t f1 = 0x70;
inline constexpr uint16_t f24 = 0x87;
}  // namespace console_key

// One key event: a key pressed (or let go), how many times the key's auto-repeat stands
// for, its virtual key code, the UTF-16 unit it gives (0 for none; a character beyond
// U+FFFF comes as two events, one half each) and the modifiers held.
struct ConsoleKeyEvent {
  bool key_down = true;
  uint16_t repeat_count = 1;
  uint16_t virtual_key = 0;
  char16_t unit = 0;
  uint32_t modifiers = 0;
};

// What one event leaves for the next: the first half of a character beyond U+FFFF.
struct ConsoleKeyState {
  char16_t high_surrogate = 0;
};

// Appends to `out` the bytes a terminal sends for `event`: a character as UTF-8 (ESC before
// it with Alt, but not with AltGr, which the console reports as Ctrl and Alt), Enter as CR,
// Backspace as DEL, Esc as ESC, the keys that give no character as their escape sequences,
// each as many times as the event repeats. A key let go, a modifier or lock key alone and
// a dead key give nothing. True for the break keys (Ctrl+C, Ctrl+Break and Ctrl+\, which a
// terminal turns into signals): they give no bytes.
bool append_console_key_bytes(const ConsoleKeyEvent& event, ConsoleKeyState& state,
                              std::string& out);

}  // namespace vornex
