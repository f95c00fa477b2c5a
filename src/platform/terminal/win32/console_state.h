// (Win32 terminal files only) The console that shows the screen and gives the keys: the
// modes, code page and cursor found before the program changed them, given back at every
// end, and whether the screen takes escape sequences (virtual terminal output) or is drawn
// as the console's own cells.
#pragma once

#include <windows.h>

namespace vornex {

struct ConsoleState {
  HANDLE input = INVALID_HANDLE_VALUE;  // the keyboard's console input, its modes changed
  DWORD input_mode = 0;                 // ... as found
  bool input_changed = false;
  HANDLE screen = INVALID_HANDLE_VALUE;  // the screen buffer the screen is drawn on
  DWORD output_mode = 0;                 // ... as found
  bool output_changed = false;
  UINT output_code_page = 0;  // the output code page found, where it was changed to UTF-8
  bool code_page_changed = false;
  CONSOLE_CURSOR_INFO cursor{};  // the cursor's shape and visibility found
  bool cursor_saved = false;
  WORD attributes = 0x07;  // the colours found, for the cells under NO_COLOR
  bool escapes = false;    // the screen takes escape sequences and UTF-8
};

ConsoleState& console_state();

// The system handle behind a C run-time descriptor; INVALID_HANDLE_VALUE for none.
HANDLE system_handle(int fd);

}  // namespace vornex
