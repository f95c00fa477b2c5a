// The time of day as PC clock ticks, and waits.
#pragma once

#include <cstdint>

namespace vornex {

// floor(seconds since local midnight * 1193180 / 65536), from the realtime clock.
uint32_t clock_ticks();
// The tick count of a time of day given as whole seconds since midnight and nanoseconds.
uint32_t ticks_of_day(int64_t seconds, int64_t nanoseconds);
// Waits `ms` milliseconds on the monotonic clock (signals do not cut it short).
void wait_ms(int64_t ms);

}  // namespace vornex
