#include "platform/terminal/job_control.h"

#include "platform/process/signal_flags.h"

namespace vornex {

// Windows has no job control: no stop, no resume (Ctrl+Z is a key like another), and a
// console's resize is not watched without the live display. Nothing sets the flags; they
// are cleared all the same, so that nothing waits on them.
void take_job_control_events() {
  suspend_requested = 0;
  resumed = 0;
}

}  // namespace vornex
