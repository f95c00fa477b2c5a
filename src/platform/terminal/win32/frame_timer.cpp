#include "platform/terminal/frame_timer.h"

#include <windows.h>

#include "platform/process/signal_flags.h"
#include "platform/terminal/win32/frame_deadline.h"

namespace vornex {

// Windows has no timer signal that cuts a call short: the interval is a deadline on the
// performance counter, which the display compares when it asks whether a frame is due, and
// which the key wait waits for (ms_until_frame_due) when a frame is held back.

namespace {

LONGLONG due_at = 0;  // in counter ticks; meaningful while frame_due is clear

LONGLONG counter_now() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

LONGLONG counter_ticks_per_ms() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart >= 1000 ? frequency.QuadPart / 1000 : 1;
}

}  // namespace

void open_frame_timer() {
  frame_due = 1;
}

void start_frame_interval(int ms) {
  due_at = counter_now() + ms * counter_ticks_per_ms();
  frame_due = 0;
}

bool frame_is_due() {
  if (!frame_due && counter_now() >= due_at) frame_due = 1;
  return frame_due != 0;
}

DWORD ms_until_frame_due() {
  if (frame_is_due()) return INFINITE;
  const LONGLONG left = (due_at - counter_now()) / counter_ticks_per_ms();
  return left < 1 ? 1 : static_cast<DWORD>(left);
}

void close_frame_timer() {
  frame_due = 1;
}

}  // namespace vornex
