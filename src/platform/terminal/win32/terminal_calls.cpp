#include "platform/terminal/terminal_calls.h"

#include <io.h>
#include <windows.h>

#include <climits>
#include <vector>

#include "platform/terminal/console_cells.h"
#include "platform/terminal/win32/console_state.h"

namespace vornex {

// The console is the terminal: a handle is one when GetConsoleMode takes it (never
// _isatty, which is true for NUL as well). Its screen takes the frames as escape sequences
// in UTF-8 where it can (console_state().escapes); otherwise they are written as the
// console's own cells, whole frames at a time, and the cursor placed by calls.

namespace {

// The window's top left cell in the screen buffer, where row 1, column 1 is drawn.
COORD window_origin(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return {0, 0};
  return {info.srWindow.Left, info.srWindow.Top};
}

void place_cursor(HANDLE screen, COORD origin, int row, int col) {
  SetConsoleCursorPosition(
      screen, {static_cast<SHORT>(origin.X + col - 1), static_cast<SHORT>(origin.Y + row - 1)});
}

void show_cursor_as(HANDLE screen, bool visible) {
  CONSOLE_CURSOR_INFO cursor{};
  if (!GetConsoleCursorInfo(screen, &cursor)) return;
  cursor.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(screen, &cursor);
}

// The whole window blank in the console's own colours, as a terminal's screen is cleared
// before a frame drawn whole (a grown window keeps nothing of the old picture).
void clear_window(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return;
  const SMALL_RECT& w = info.srWindow;
  const DWORD width = static_cast<DWORD>(w.Right - w.Left + 1);
  for (SHORT row = w.Top; row <= w.Bottom; ++row) {
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen, L' ', width, {w.Left, row}, &done);
    FillConsoleOutputAttribute(screen, console_state().attributes, width, {w.Left, row}, &done);
  }
}

void draw_cells(HANDLE screen, const Frame* before, const Frame& now, CellColours colours,
                bool& refused) {
  const std::vector<ConsoleCell> cells = console_cells(now, colours, console_state().attributes);
  std::vector<CHAR_INFO> units(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    units[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].unit);
    units[i].Attributes = cells[i].attributes;
  }
  const COORD origin = window_origin(screen);
  SMALL_RECT region{origin.X, origin.Y, static_cast<SHORT>(origin.X + now.cols - 1),
                    static_cast<SHORT>(origin.Y + now.rows - 1)};
  show_cursor_as(screen, false);
  if (before == nullptr) clear_window(screen);
  if (!WriteConsoleOutputW(screen, units.data(),
                           {static_cast<SHORT>(now.cols), static_cast<SHORT>(now.rows)}, {0, 0},
                           &region)) {
    refused = true;
    return;
  }
  place_cursor(screen, origin, now.cursor_row, now.cursor_col);
  show_cursor_as(screen, now.cursor_visible);
}

}  // namespace

bool is_terminal(int handle) {
  DWORD mode = 0;
  return GetConsoleMode(system_handle(handle), &mode) != 0;
}

// A process has one console: two handles of its screen buffers show the same window.
bool same_terminal(int a, int b) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return GetConsoleScreenBufferInfo(system_handle(a), &info) != 0 &&
         GetConsoleScreenBufferInfo(system_handle(b), &info) != 0;
}

// The console window's size, which the screen fills; the buffer behind it may be taller.
ScreenSize terminal_size(int handle) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(system_handle(handle), &info)) return {};
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int cols = info.srWindow.Right - info.srWindow.Left + 1;
  if (rows <= 0 || cols <= 0) return {};
  return {rows, cols};
}

// Windows has no job control: no program waits to be brought to the front.
void wait_until_in_front() {}

void write_all_bytes(int handle, std::string_view bytes, bool& refused) {
  while (!bytes.empty() && !refused) {
    const unsigned chunk = bytes.size() > INT_MAX ? INT_MAX : static_cast<unsigned>(bytes.size());
    const int n = ::_write(handle, bytes.data(), chunk);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else {
      refused = true;
    }
  }
}

void draw_frame(int handle, const Frame* before, const Frame& now, CellColours colours,
                bool& refused) {
  if (console_state().escapes) {
    write_all_bytes(handle, frame_difference(before, now, colours), refused);
  } else {
    draw_cells(system_handle(handle), before, now, colours, refused);
  }
}

void leave_screen(int handle, int row, int rows, bool& refused) {
  if (console_state().escapes) {
    write_all_bytes(handle, leaving_text(row, rows), refused);
    return;
  }
  const HANDLE screen = system_handle(handle);
  const COORD origin = window_origin(screen);
  place_cursor(screen, origin, row <= rows ? row : rows, 1);
  if (row > rows) write_all_bytes(handle, "\n", refused);
  show_cursor_as(screen, true);
}

}  // namespace vornex
