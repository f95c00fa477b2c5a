// Job control: the stop (Ctrl+Z), the resume and the resize that the signal handlers
// record, carried out at the next key wait or display call, where the terminal can be
// given back and taken again safely.
#pragma once

#include <csignal>

namespace vornex {

// Ctrl+Z (SIGTSTP) asks the program to stop.
extern volatile std::sig_atomic_t suspend_requested;
// The program went on after a stop (SIGCONT): raw mode again and a full repaint.
extern volatile std::sig_atomic_t resumed;
// The terminal's size changed (SIGWINCH).
extern volatile std::sig_atomic_t size_changed;

// Carries out a pending stop or resume: for Ctrl+Z the terminal is given back (modes,
// colours, cursor) and the process stops; after it goes on, the raw modes are set again
// and terminal_modes().repaint_needed is set.
void take_job_control_events();

}  // namespace vornex
