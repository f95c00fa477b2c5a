// (Win32 implementation files only) A blocking read that the break ends. Windows has no
// signal that cuts a call short: the console's control handler runs on a thread of its
// own, so it sets the break flag and then cancels the read the main thread is blocked in
// (CancelSynchronousIo), which fails with ERROR_OPERATION_ABORTED. A read of a pipe, a
// console or a device is made between begin_breakable_wait and end_breakable_wait. A wait
// for a handle (the console's keys) waits for the break's event as well.
#pragma once

#include <windows.h>

namespace vornex {

// Marks the main thread as entering a read that a break must end. False, with nothing to
// end, when a break has come already: the read must not be made. The read comes straight
// after; the handler cancels it however late it is made before end_breakable_wait.
bool begin_breakable_wait();
// The read has returned: a break from now on only sets the flag.
void end_breakable_wait();
// An event that each break sets (auto-reset), after the break's flags: a wait for it
// besides the handle it waits for ends at a break; null when it could not be made.
HANDLE break_event();

}  // namespace vornex
