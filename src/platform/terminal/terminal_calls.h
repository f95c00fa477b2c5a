// The terminal's system part: what the display (terminal.cpp, portable) asks of the system,
// one function a call. The POSIX and Win32 files make only these calls; which terminal
// shows the screen, when a frame is drawn and what it holds are decided above them.
#pragma once

#include <string_view>

#include "platform/terminal/frame.h"
#include "platform/terminal/frame_render.h"
#include "platform/terminal/terminal.h"

namespace vornex {

// Whether `handle` is a terminal (a console on Windows).
bool is_terminal(int handle);
// Whether `a` and `b` are the same terminal.
bool same_terminal(int a, int b);
// The size of the terminal `handle`, or 25 x 80 when it does not say.
ScreenSize terminal_size(int handle);
// A program started in the background of its terminal waits, stopped, until its job is
// in front (where the system has job control).
void wait_until_in_front();
// Writes all of `bytes` to `handle`; output refused (a terminal gone, a full disk, a pipe
// whose reader left) sets `refused`, and nothing more is written there.
void write_all_bytes(int handle, std::string_view bytes, bool& refused);
// Brings the terminal `handle` from `before` (null: unknown, everything drawn) to `now`,
// its cells in `colours`.
void draw_frame(int handle, const Frame* before, const Frame& now, CellColours colours,
                bool& refused);
// Leaves the screen for the shell: default colours, the cursor shown at column 1 of row
// `row` (from 1), or on a fresh row scrolled up when `row` is below the last of `rows`.
void leave_screen(int handle, int row, int rows, bool& refused);

}  // namespace vornex
