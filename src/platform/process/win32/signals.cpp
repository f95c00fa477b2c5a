#include "platform/process/signals.h"

#include <windows.h>

#include <atomic>

#include "platform/process/signal_flags.h"
#include "platform/process/win32/breakable_waits.h"

namespace vornex {

namespace {

// The main thread, whose blocked read a break cancels: a real handle (GetCurrentThread
// gives only a pseudo-handle, which on the handler's thread names that thread).
HANDLE main_thread = nullptr;
// The main thread is in a read that a break ends, or about to make it.
std::atomic<bool> in_breakable_wait{false};

// Ends the main thread's read, if it is in one. Between begin_breakable_wait and the read
// itself there is no I/O to cancel yet (ERROR_NOT_FOUND): the handler tries again until
// the read has begun and is cancelled, or the main thread has left the wait.
void cancel_main_thread_wait() {
  if (main_thread == nullptr) return;
  while (in_breakable_wait.load()) {
    if (CancelSynchronousIo(main_thread)) return;
    Sleep(1);
  }
}

// Set at each break, for the waits on handles; made with the handlers.
HANDLE the_break_event = nullptr;

// How long the handler of a closed console window waits for the run to end by its break:
// Windows ends the process once the handler returns, and itself after 5 seconds.
constexpr DWORD close_grace_ms = 4000;

void note_break() {
  break_requested = 1;
  signal_arrived = 1;
  // The flags before the look at the main thread's mark (begin_breakable_wait does the
  // opposite), so that one of the two always sees the other.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (the_break_event != nullptr) SetEvent(the_break_event);
  cancel_main_thread_wait();
}

// Ctrl+C and Ctrl+Break end the run as the break key does; the console's window closed,
// the user logging off and the machine shutting down do too (the hang-up and terminate
// signals' counterparts), with time for the run to end at its next check point before
// Windows ends the process. The handler runs on a thread of its own.
BOOL WINAPI on_control_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      note_break();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      note_break();
      Sleep(close_grace_ms);
      return TRUE;
    default:
      return FALSE;
  }
}

bool handler_installed = false;

}  // namespace

void install_signal_handlers(bool, bool) {
  // Windows has no job control and no resize signal (a resize comes to the key wait as an
  // input event): only the break events are taken.
  if (handler_installed) return;
  if (main_thread == nullptr) {
    HANDLE self = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0,
                        FALSE, DUPLICATE_SAME_ACCESS)) {
      main_thread = self;
    }
  }
  if (the_break_event == nullptr) the_break_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  handler_installed = SetConsoleCtrlHandler(on_control_event, TRUE) != 0;
}

void drop_job_control() {}

bool begin_breakable_wait() {
  in_breakable_wait.store(true);
  // The flag is looked at after the mark: a break before it is seen here, one after it
  // finds the mark and cancels the read.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (break_requested) {
    in_breakable_wait.store(false);
    return false;
  }
  return true;
}

void end_breakable_wait() {
  in_breakable_wait.store(false);
}

HANDLE break_event() {
  return the_break_event;
}

}  // namespace vornex
