#include "platform/process/clock.h"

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

}  // namespace vornex
