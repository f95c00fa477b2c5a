// What every fuzz target sets up: errors that arrive as RaisedError exceptions, as in the
// tests, and an end of the program that writes nothing to the fuzzer's output.
#pragma once

#include "platform/frame.h"
#include "platform/terminal.h"
#include "services/errors.h"

namespace vornex {

// A trap that is never reached: raise_error throws RaisedError to the caller instead.
// Called before each input, since a raised error leaves the trap marked busy.
inline void reset_fuzz_errors() {
  reset_error_state();
  install_error_trap(+[] {});
}

// The display counts as closed, so an end of the program (a break) writes no final screen.
inline void close_fuzz_display() {
  close_display(Frame{});
}

}  // namespace vornex
