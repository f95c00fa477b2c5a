#include "platform/terminal/job_control.h"

#include "platform/process/signal_flags.h"

namespace vornex {

// Windows has no job control: no stop, no resume and no background process group, so a
// program never starts stopped and Ctrl+Z is a key like another (character 26); the
// background start and the stop at Ctrl+Z are the POSIX side's alone. A resize of the
// console comes to the key wait as an input event, or as a new window size that the key
// wait finds when it looks, four times a second, and the wait sets size_changed itself
// (win32/keyboard.cpp). Nothing sets the stop and resume flags; they are cleared all the
// same, so that nothing waits on them.
void take_job_control_events() {
  suspend_requested = 0;
  resumed = 0;
}

}  // namespace vornex
