// A program run in a pseudo-terminal whose output is read into a terminal emulator
// (libvterm), so tests see the screen as a person at a real terminal would: rows of glyphs,
// colours, the cursor and its visibility. Rows and columns count from 1.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vornex {

struct PtyStart {
  std::string program = VORNEX_BINARY;
  std::vector<std::string> arguments;
  std::filesystem::path directory;  // working directory; empty: the test's own
  // "NAME=value" entries added to the test's environment, replacing equal names. TERM is
  // xterm-256color unless given here; LINES, COLUMNS and NO_COLOR are never inherited.
  std::vector<std::string> environment;
  int rows = 25;
  int cols = 80;
  // What the terminal showed before the program started: fed to the emulator first.
  std::string screen_before;
  // Typed while the terminal is still in its normal (line) mode, before the program starts:
  // the child waits until the line discipline has a whole line of it ready.
  std::string typed_before;
};

// How a child ended.
struct PtyExit {
  bool ended = false;    // false: still running at the timeout
  int exit_status = -1;  // -1 when a signal ended it
  int signal = 0;
};

struct PtySession {
  pid_t pid = -1;
  int master = -1;
  int rows = 0;
  int cols = 0;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  termios modes_at_start{};   // the pty's modes before the program ran
  std::string output;         // every byte the program wrote
  bool output_ended = false;  // the slave side is closed by everyone (read gave EIO)
  bool cursor_visible = true;
  std::vector<bool> cursor_visibility_changes;  // every ?25h / ?25l, in order
  bool alternate_screen_used = false;
  int bells = 0;
  PtyExit exit;

  // The emulator's callbacks point here: a session never moves.
  PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  // As stop_pty_session: a test that returns early (a failed assertion) leaves no process.
  ~PtySession();
};

void start_pty_session(PtySession& s, const PtyStart& start);
// Kills the child if it still runs, with every process of its session (the terminal's), reaps
// it and frees the emulator. Safe to call twice.
void stop_pty_session(PtySession& s);

// Feeds bytes straight into the emulator, as if the program had written them.
void feed_terminal(PtySession& s, std::string_view bytes);
// Takes the program's output for up to `wait_ms` (returns early once something arrived).
void pump_output(PtySession& s, int wait_ms);

// Types raw bytes on the keyboard.
void send_keys(PtySession& s, std::string_view bytes);
// Waits, taking output meanwhile; after a lone Esc it lets the program decide that no
// escape sequence follows.
void pause_keys(PtySession& s, int ms = 150);
void send_lone_escape(PtySession& s);

// Pumps output until `holds` is true; false after `timeout_ms` or once the output ended
// with `holds` still false.
bool wait_until(PtySession& s, const std::function<bool()>& holds, int timeout_ms = 3000);
bool wait_row_equals(PtySession& s, int row, std::string_view text, int timeout_ms = 3000);
bool wait_row_contains(PtySession& s, int row, std::string_view text, int timeout_ms = 3000);

// A row as UTF-8 text, trailing blanks removed.
std::string row_text(const PtySession& s, int row);
// Every row, numbered, for failure messages.
std::string screen_text(const PtySession& s);

struct PtyCell {
  std::string glyph;  // UTF-8; a blank for an empty cell
  int fg = -1;        // palette index, -1 for the default or an RGB colour
  int bg = -1;
};
PtyCell cell_at(const PtySession& s, int row, int col);

struct PtyCursor {
  int row = 0;
  int col = 0;
  bool visible = false;
};
PtyCursor cursor_of(const PtySession& s);

// True when the pen for the next text has no colour or attribute set (after SGR 0).
bool pen_is_default(const PtySession& s);

// Gives the terminal a new size, as a person resizing the window does: the emulator keeps
// what fits and the program gets SIGWINCH.
void resize_terminal(PtySession& s, int rows, int cols);

void send_signal(PtySession& s, int signal);
// Takes output until the program has closed the terminal and reaps it.
PtyExit wait_exit(PtySession& s, int timeout_ms = 5000);
// The pty's current modes (read on the master, valid after the program has ended too).
termios terminal_modes(const PtySession& s);

// True when `output` sets the cursor's shape (DECSCUSR: ESC [, digits, a blank, "q").
bool sets_cursor_shape(std::string_view output);

// What the shell finds once the program has gone: the modes it had at start, a visible
// cursor, the normal pen, and the main screen never left. Reports failures through gtest.
void expect_terminal_given_back(const PtySession& s);

}  // namespace vornex
