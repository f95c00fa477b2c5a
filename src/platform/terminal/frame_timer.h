// The live display's frame clock: an interval started after each frame drawn, at whose end
// the next frame is due. On POSIX a one-shot timer's signal marks it, so the display reads
// a flag rather than the clock, and a program blocked in a system call is woken to draw a
// frame it held back; Windows has no such signal, and the interval is a deadline that the
// display and the key wait compare with the clock.
#pragma once

namespace vornex {

// Installs the timer's signal handler (POSIX); the first frame is due at once.
void open_frame_timer();
// The next frame is not due until `ms` milliseconds from now.
void start_frame_interval(int ms);
// Whether the next frame is due: the interval has passed since the last one.
bool frame_is_due();
// Stops the timer; frames are due at once from then on.
void close_frame_timer();

}  // namespace vornex
