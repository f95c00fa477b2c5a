// The flags that the signal handlers set, in one place: a handler only sets one of these,
// and the work it calls for is done where the flag is read (the console's check points,
// the key wait, the display, the waits of the file calls).
#pragma once

#include <csignal>

namespace vornex {

// The break request: set by the break key and by the signals that end the run; read and
// cleared only at the console's check points.
extern volatile std::sig_atomic_t break_requested;
// A handled signal arrived since the key wait last looked (it wakes the key wait).
extern volatile std::sig_atomic_t signal_arrived;
// Ctrl+Z (SIGTSTP) asks the program to stop.
extern volatile std::sig_atomic_t suspend_requested;
// The program went on after a stop (SIGCONT): raw mode again and a full repaint.
extern volatile std::sig_atomic_t resumed;
// The terminal's size changed (SIGWINCH).
extern volatile std::sig_atomic_t size_changed;
// A SIGCONT came while the program waited to be brought to the front (the terminal's
// start, when started in the background).
extern volatile std::sig_atomic_t continued_in_front_wait;
// The live display's frame interval has passed since the last frame (its timer's signal).
extern volatile std::sig_atomic_t frame_due;

}  // namespace vornex
