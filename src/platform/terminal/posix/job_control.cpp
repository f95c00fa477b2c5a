#include "platform/terminal/job_control.h"

#include <unistd.h>

#include "platform/process/signal_flags.h"
#include "platform/terminal/terminal_modes.h"

namespace vornex {

namespace {

// Ctrl+Z: the user's shell gets the terminal as it was, then the process stops here
// until SIGCONT.
void stop_now() {
  // The modes stay wanted: the resume sets them again, once the program is in front.
  hand_terminal_back();
  // The stop is the default action's; the handler in place is set again after it.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction caught {};
  sigaction(SIGTSTP, &default_action, &caught);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &caught, nullptr);
  resumed = 1;
}

}  // namespace

void take_job_control_events() {
  if (suspend_requested) {
    suspend_requested = 0;
    stop_now();
  }
  if (resumed) {
    resumed = 0;
    TerminalModes& modes = terminal_modes();
    // The shell may have changed the modes while the program was stopped; a program that
    // is still in the background sets them when it is brought to the front.
    if (modes.raw) {
      set_raw_modes_again();
    } else {
      take_raw_mode();
    }
    modes.repaint_needed = true;
  }
}

}  // namespace vornex
