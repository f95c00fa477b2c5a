#include "platform/process/clock.h"

#include <time.h>

#include <cerrno>

namespace vornex {

namespace {

constexpr int64_t nanoseconds_per_second = 1000000000;

}  // namespace

uint32_t clock_ticks() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return ticks_of_day(seconds, now.tv_nsec);
}

void wait_ms(int64_t ms) {
  if (ms <= 0) return;
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += static_cast<time_t>(ms / 1000);
  until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (until.tv_nsec >= nanoseconds_per_second) {
    until.tv_nsec -= nanoseconds_per_second;
    ++until.tv_sec;
  }
  // An absolute deadline: a signal that cuts the sleep short does not lengthen the wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace vornex
