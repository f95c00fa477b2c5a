// The live display's frame clock: a one-shot interval timer started after each frame drawn.
// Its signal marks the next frame due, so the display decides whether to draw by reading a
// flag rather than the clock, and a program blocked in a system call is woken to draw a
// frame it held back.
#pragma once

namespace vornex {

// Installs the timer's signal handler; the first frame is due at once.
void open_frame_timer();
// Clears frame_due until `ms` milliseconds from now.
void start_frame_interval(int ms);
// Whether the next frame is due: the interval has passed since the last one.
bool frame_is_due();
// Stops the timer; frames are due at once from then on.
void close_frame_timer();

}  // namespace vornex
