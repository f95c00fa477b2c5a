#include "platform/terminal/frame_timer.h"

#include <windows.h>

#include "platform/process/signal_flags.h"

namespace vornex {

namespace {

// The interval's one-shot timer, on the thread pool's timer queue; null when none runs.
HANDLE interval_timer = nullptr;

void CALLBACK on_interval_end(void*, BOOLEAN) {
  frame_due = 1;
}

// Stops the running interval and waits for its callback, should it be running.
void stop_interval() {
  if (interval_timer == nullptr) return;
  DeleteTimerQueueTimer(nullptr, interval_timer, INVALID_HANDLE_VALUE);
  interval_timer = nullptr;
}

}  // namespace

void open_frame_timer() {
  frame_due = 1;
}

void start_frame_interval(int ms) {
  stop_interval();
  frame_due = 0;
  if (!CreateTimerQueueTimer(&interval_timer, nullptr, on_interval_end, nullptr,
                             static_cast<DWORD>(ms), 0, WT_EXECUTEONLYONCE)) {
    // No timer: every frame is due, as before the first one.
    interval_timer = nullptr;
    frame_due = 1;
  }
}

void close_frame_timer() {
  stop_interval();
  frame_due = 1;
}

}  // namespace vornex
