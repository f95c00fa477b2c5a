// The time of day as PC clock ticks, and waits.
#pragma once

#include <cstdint>

namespace vornex {

// Ticks per second of the PC clock: 1193180 / 65536, about 18.2.
inline constexpr double ticks_per_second = 1193180.0 / 65536.0;

// floor(seconds since local midnight * 1193180 / 65536), from the realtime clock.
uint32_t clock_ticks();
// The tick count of a time of day given as whole seconds since midnight and nanoseconds.
uint32_t ticks_of_day(int64_t seconds, int64_t nanoseconds);
// Milliseconds of the monotonic clock.
int64_t monotonic_ms();
// Waits `ms` milliseconds on the monotonic clock (signals do not cut it short).
void wait_ms(int64_t ms);

}  // namespace vornex
