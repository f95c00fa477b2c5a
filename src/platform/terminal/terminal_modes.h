// The keyboard terminal's raw modes: the modes found at start-up are kept and given back
// at the end, and the raw ones (keys one by one, no echo, signals still raised) are set
// only while the program's process group holds the terminal.
#pragma once

namespace vornex {

// The keyboard terminal's modes: whether raw modes are wanted and in force, and where the
// screen is shown. The modes themselves, those found at start-up and the raw ones in use,
// are the system's, kept where they are set.
struct TerminalModes {
  int fd = -1;                  // the terminal whose modes were changed
  bool wanted = false;          // raw modes were asked for; set once the program is in front
  bool raw = false;             // raw modes are in force and the saved ones must be given back
  bool live_output = false;     // a terminal shows the screen: `screen_fd`
  int screen_fd = 1;            // standard output, or standard error
  bool repaint_needed = false;  // set after a resume; the display takes and clears it
};

TerminalModes& terminal_modes();

// Saves the modes of terminal `fd` and sets its raw modes. A program started in the
// background cannot set them (the terminal belongs to the shell): they are set once it is
// brought to the front (take_job_control_events, take_raw_mode). False when `fd` is no
// terminal.
bool enter_raw_mode(int fd);
// Prepares terminal `fd` to show the screen, where the system's terminal must be told to
// take the screen's escape sequences and UTF-8; what it changes is given back with the raw
// modes (leave_raw_mode, hand_terminal_back). A POSIX terminal needs nothing.
void enter_screen_mode(int fd);
// Sets the raw modes if they are wanted, not yet in force, and the program's process group
// holds the terminal: the modes found then are the ones given back at the end.
void take_raw_mode();
// Gives back the modes saved by enter_raw_mode.
void leave_raw_mode();
// The user's terminal as it was, at once, for a stop or an end that cannot wait for the
// display: default colours and a visible cursor on the terminal that shows the screen,
// then the saved modes. Needs no memory and is safe in a signal handler. The raw modes
// stay wanted, so a resume sets them again.
void hand_terminal_back();

// The program's process group is the terminal's foreground group, or the terminal is not
// the program's controlling one: setting its modes will not stop the program with SIGTTOU.
bool holds_terminal(int fd);
// Sets the raw modes in force once more (after a resume: the shell may have changed the
// modes while the program was stopped), when the program's process group holds the
// terminal.
void set_raw_modes_again();

}  // namespace vornex
