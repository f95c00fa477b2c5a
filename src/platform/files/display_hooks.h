// What the display asks of the file calls, through hooks it sets when it opens, so that the
// file calls never include the terminal: the frame held back drawn before a call that may
// block, the stop and resume that a signal asked for carried out when it cuts a wait short,
// and the screen's cells repainted after a line on standard error stood over them. Nothing
// is called until a hook is set; nullptr unsets it.
#pragma once

#include <string_view>

namespace vornex {

// Sets the call made before a file call that may block (an open, a wait for a FIFO or a
// device, a lock): the display sets it to draw the frame it held back, so the screen is up
// to date while the program waits.
void set_before_blocking(void (*hook)());
// Before a call that may block: what the display asked for. errno is kept.
void before_blocking();

// Sets the call made when a signal cut a wait short (the display's job control: a stop for
// Ctrl+Z, the raw modes again after a resume).
void set_after_wait_signal(void (*hook)());
// After a signal cut a wait short: what the display asked for. errno is kept.
void after_wait_signal();

// Sets the call made after a line went to standard error (the display notes that a
// terminal showing the screen needs its cells repainted).
void set_after_error_line(void (*hook)());
// Writes `line` on standard error as text_output writes it, then tells the display.
void say_on_standard_error(std::string_view line);

}  // namespace vornex
