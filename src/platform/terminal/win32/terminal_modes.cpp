#include "platform/terminal/terminal_modes.h"

namespace vornex {

// Keys are read from standard input as bytes on Windows, a console's too, in the
// console's own line mode: no mode is changed, so none is given back.

TerminalModes& terminal_modes() {
  static TerminalModes the_modes;
  return the_modes;
}

bool enter_raw_mode(int) {
  return false;
}

void take_raw_mode() {}

void leave_raw_mode() {
  terminal_modes().wanted = false;
}

void hand_terminal_back() {}

// No process group ever holds a console away from the program.
bool holds_terminal(int) {
  return true;
}

void set_raw_modes_again() {}

}  // namespace vornex
