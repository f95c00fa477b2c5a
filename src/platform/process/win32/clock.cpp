#include "platform/process/clock.h"

#include <windows.h>

namespace vornex {

namespace {

constexpr int64_t nanoseconds_per_ms = 1000000;

}  // namespace

uint32_t clock_ticks() {
  // The local time of day, as on Linux: the draws follow the wall clock's seconds since
  // midnight, whose milliseconds are finer than a tick (about 55 ms).
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const int64_t seconds = now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
  return ticks_of_day(seconds, now.wMilliseconds * nanoseconds_per_ms);
}

void wait_ms(int64_t ms) {
  if (ms <= 0) return;
  // A deadline on the monotonic tick count: Sleep may end early (by a timer's resolution),
  // never late enough to matter here, and is made again for what is left.
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(ms);
  for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
    Sleep(static_cast<DWORD>(until - now));
  }
}

}  // namespace vornex
