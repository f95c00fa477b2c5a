// The terminal in place of the PC's text display.
//
// Live mode (standard output is a terminal): the screen model is drawn on the
// terminal's main screen as the difference from the last frame drawn, at most one
// frame per ~16 ms, and always before a key wait and at the end. Batch mode: nothing is
// written while the program runs; at the end the final screen goes to standard output
// as text. Keys typed at a terminal with standard output elsewhere (a file, a pipe): the
// screen is drawn live on standard error when that is a terminal, and standard output
// gets the final screen as text as in batch mode; no tones are sounded then.
#pragma once

#include "platform/terminal/frame.h"
#include "platform/terminal/frame_render.h"

namespace vornex {

// The PC's text screen: the size taken when the terminal or the environment does not say.
inline constexpr int pc_screen_rows = 25;
inline constexpr int pc_screen_cols = 80;

struct ScreenSize {
  int rows = pc_screen_rows;
  int cols = pc_screen_cols;
};

// Decides the mode, takes the screen size and, in live mode, puts the terminal in raw
// mode; installs the break signals in both modes. A program started in the background
// of its terminal first stops, and goes on once brought to the front. Live mode draws the
// cells in `colours`.
ScreenSize open_display(CellColours colours);
// Standard output is the terminal the screen is drawn on.
bool display_is_live();
// Whether standard error is the terminal the screen is drawn on: the screen's own
// descriptor, or the same terminal as standard output in live mode. A line written there
// would stand in the picture the user reads.
bool standard_error_shows_screen();
// Whether standard input is a terminal (keys, raw mode), as open_display found it.
bool keyboard_is_terminal();

// Draws `frame` if a frame is due (live mode); otherwise holds it back: `frame` must stay
// alive, and is drawn by the next call that finds a frame due.
void refresh_display(const Frame& frame);
// Draws a frame held back once it is due. Called before a system call that may block (a
// file open, read or write) and again when a signal cut it short, so the screen does not
// stand stale while the program waits. Keeps errno.
void draw_pending_frame();
// Draws `frame` now, repainting everything after a resize or a resume (live mode).
void sync_display(const Frame& frame);
// The end: live mode draws the last frame, leaves the cursor shown at column 1 of the row
// below the lowest row written (scrolling once when that is the last row) and gives back
// the terminal's modes; batch mode writes frame_text(frame).
void close_display(const Frame& frame);
// Whether standard output refused the final screen's text (full, closed or gone).
bool display_output_failed();
// The terminal's bell, which stands in for the PC speaker: rung only when a person at the
// terminal hears it (live mode on standard output); false, with nothing sent, otherwise.
bool ring_bell();

}  // namespace vornex
