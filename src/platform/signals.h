// The signals the program answers and the terminal modes they save and give back.
//
// Handlers only set flags; the work a signal calls for (stopping for Ctrl+Z, raw mode
// again after a resume, a repaint after a resize) is done by the key wait and the
// display at their next call.
#pragma once

#include <termios.h>

#include <csignal>

namespace vornex {

// A handled signal arrived since the key wait last looked (it wakes the key wait).
extern volatile std::sig_atomic_t signal_arrived;
// Ctrl+Z (SIGTSTP) asks the program to stop.
extern volatile std::sig_atomic_t suspend_requested;
// The program went on after a stop (SIGCONT): raw mode again and a full repaint.
extern volatile std::sig_atomic_t resumed;
// The terminal's size changed (SIGWINCH).
extern volatile std::sig_atomic_t size_changed;

// The keyboard terminal's modes: those found at start-up and the raw ones in use.
struct TerminalModes {
  int fd = -1;                  // the terminal whose modes were changed
  bool wanted = false;          // raw modes were asked for; set once the program is in front
  bool raw = false;             // raw modes are in force and the saved ones must be given back
  bool live_output = false;     // standard output shows the screen
  bool repaint_needed = false;  // set after a resume; the display takes and clears it
  termios saved{};
  termios raw_modes{};
};

TerminalModes& terminal_modes();

// The raw modes made from `modes`: cfmakeraw's flags, but with ISIG kept so Ctrl+C,
// Ctrl+Z and Ctrl+\ still raise signals; reads return what has come and never wait.
termios raw_modes_of(const termios& modes);
// Saves the modes of terminal `fd` and sets its raw modes. A program started in the
// background cannot set them (the terminal belongs to the shell): they are set once it is
// brought to the front (take_job_control_events, take_raw_mode). False when `fd` is no
// terminal.
bool enter_raw_mode(int fd);
// Sets the raw modes if they are wanted, not yet in force, and the program's process group
// holds the terminal: the modes found then are the ones given back at the end.
void take_raw_mode();
// Gives back the modes saved by enter_raw_mode.
void leave_raw_mode();

// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGXCPU set break_requested; SIGPIPE and SIGXFSZ
// are ignored. With
// `job_control`, Ctrl+Z stops the program cleanly and SIGCONT brings it back; with
// `watch_size`, SIGWINCH sets size_changed.
void install_signal_handlers(bool job_control, bool watch_size);
// Gives SIGTSTP, SIGCONT and SIGWINCH back their default actions (at the end).
void drop_job_control();

// Carries out a pending stop or resume: for Ctrl+Z the terminal is given back (modes,
// colours, cursor) and the process stops; after it goes on, the raw modes are set again
// and terminal_modes().repaint_needed is set.
void take_job_control_events();

// The signals whose handlers set flags (to block around a wait for input).
sigset_t handled_signals();

}  // namespace vornex
