#include "platform/terminal/terminal_modes.h"

#include <io.h>
#include <windows.h>

#include "platform/terminal/win32/console_state.h"

namespace vornex {

// The console's modes: keys one by one as key events (no line editing, no echo), the
// break keys still taken by the console's control handler; the screen buffer taking
// escape sequences in UTF-8 where it can. What is changed is noted with what was found,
// and given back at every end, by calls that need no memory.

namespace {

// Keys as events: no line, no echo, no mouse, no escape sequences for keys (virtual
// terminal input drops the arrows, the function keys and Esc on some consoles); resizes
// reported; Ctrl+C still the console's, which raises the control event.
DWORD raw_input_mode(DWORD found) {
  found &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                               ENABLE_VIRTUAL_TERMINAL_INPUT);
  return found | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
}

// Escape sequences acted on; no wrap at the end of a row, so that writing the last cell of
// the last row never scrolls (the frames place every cell they write).
DWORD screen_output_mode(DWORD found) {
  found &= ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT);
  return found | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
}

void write_quietly(HANDLE handle, const char* text, DWORD size) {
  DWORD written = 0;
  WriteFile(handle, text, size, &written, nullptr);
}

// Whether the screen acts on escape sequences: a console may take the mode and still print
// them (Wine's does), so a cursor move is sent and the cursor looked for where it must be.
// What a console that prints it shows is drawn over by the first frame.
bool moves_by_escapes(HANDLE screen, const SMALL_RECT& window) {
  static constexpr char move[] = "\x1b[2;3H";
  write_quietly(screen, move, sizeof move - 1);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return false;
  return info.dwCursorPosition.X == window.Left + 2 && info.dwCursorPosition.Y == window.Top + 1;
}

// Gives back what was changed, each once.
void restore_console() {
  ConsoleState& c = console_state();
  if (c.input_changed) SetConsoleMode(c.input, c.input_mode);
  c.input_changed = false;
  if (c.cursor_saved) SetConsoleCursorInfo(c.screen, &c.cursor);
  c.cursor_saved = false;
  if (c.output_changed) SetConsoleMode(c.screen, c.output_mode);
  c.output_changed = false;
  if (c.code_page_changed) SetConsoleOutputCP(c.output_code_page);
  c.code_page_changed = false;
  c.escapes = false;
}

}  // namespace

ConsoleState& console_state() {
  static ConsoleState the_state;
  return the_state;
}

HANDLE system_handle(int fd) {
  const intptr_t handle = fd >= 0 ? _get_osfhandle(fd) : -1;
  return handle < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

TerminalModes& terminal_modes() {
  static TerminalModes the_modes;
  return the_modes;
}

void enter_screen_mode(int fd) {
  ConsoleState& c = console_state();
  const HANDLE screen = system_handle(fd);
  DWORD found = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleMode(screen, &found) || !GetConsoleScreenBufferInfo(screen, &info)) return;
  c.screen = screen;
  c.attributes = info.wAttributes;
  c.output_mode = found;
  c.cursor_saved = GetConsoleCursorInfo(screen, &c.cursor) != 0;
  if (SetConsoleMode(screen, screen_output_mode(found))) {
    c.output_changed = true;
    // The frames are UTF-8.
    c.output_code_page = GetConsoleOutputCP();
    if (c.output_code_page != CP_UTF8) c.code_page_changed = SetConsoleOutputCP(CP_UTF8) != 0;
    c.escapes = GetConsoleOutputCP() == CP_UTF8 && moves_by_escapes(screen, info.srWindow);
  }
  if (!c.escapes) {
    // Escapes refused (a console older than Windows 10) or not acted on: the screen is
    // drawn as cells, in the code page found, and the mode keeps only what the bell and
    // the last line end need.
    if (c.code_page_changed) SetConsoleOutputCP(c.output_code_page);
    c.code_page_changed = false;
    if (SetConsoleMode(screen, found | ENABLE_PROCESSED_OUTPUT)) c.output_changed = true;
  }
}

bool enter_raw_mode(int fd) {
  ConsoleState& c = console_state();
  TerminalModes& modes = terminal_modes();
  const HANDLE input = system_handle(fd);
  DWORD found = 0;
  if (!GetConsoleMode(input, &found)) return false;
  modes.fd = fd;
  modes.wanted = true;
  c.input = input;
  c.input_mode = found;
  if (SetConsoleMode(input, raw_input_mode(found))) {
    c.input_changed = true;
    modes.raw = true;
  }
  return true;
}

// No process group ever holds the console away from the program: the modes are set at once.
void take_raw_mode() {}

void leave_raw_mode() {
  TerminalModes& modes = terminal_modes();
  modes.wanted = false;
  modes.raw = false;
  restore_console();
}

void hand_terminal_back() {
  const TerminalModes& modes = terminal_modes();
  ConsoleState& c = console_state();
  if (modes.live_output && c.escapes) {
    static constexpr char reset[] = "\x1b[0m\x1b[?25h";
    write_quietly(c.screen, reset, sizeof reset - 1);
  }
  terminal_modes().raw = false;
  restore_console();
}

bool holds_terminal(int) {
  return true;
}

void set_raw_modes_again() {}

}  // namespace vornex
