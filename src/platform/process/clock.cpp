#include "platform/process/clock.h"

#include <time.h>

#include <cerrno>

namespace vornex {

namespace {

constexpr int64_t nanoseconds_per_second = 1000000000;

// Ticks = nanoseconds * 1193180 / (65536 * 10^9); the fraction reduced by 20 keeps a
// whole day of nanoseconds times the numerator inside 64 bits.
constexpr uint64_t tick_numerator = 1193180 / 20;
constexpr uint64_t tick_denominator = 65536 * static_cast<uint64_t>(nanoseconds_per_second) / 20;
// A day may hold a leap second.
constexpr uint64_t longest_day_ns = 86401 * static_cast<uint64_t>(nanoseconds_per_second);
static_assert(longest_day_ns <= UINT64_MAX / tick_numerator);

}  // namespace

uint32_t ticks_of_day(int64_t seconds, int64_t nanoseconds) {
  const auto ns =
      static_cast<uint64_t>(seconds) * nanoseconds_per_second + static_cast<uint64_t>(nanoseconds);
  return static_cast<uint32_t>(ns * tick_numerator / tick_denominator);
}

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
