// The clock the papers' draws read: the PC tick count of the time of day, or one tick
// count held still for the whole run (--seed), so that the same bank, answers and count
// give the same papers again, on any machine.
#pragma once

#include <cstdint>

namespace vornex {

// The highest tick count of a day: the PC's counter goes back to 0 at 1,573,040.
inline constexpr uint32_t last_tick_of_day = 1'573'039;

// From now on paper_clock_ticks() answers `ticks` (at most last_tick_of_day).
void hold_paper_clock(uint32_t ticks);

// The held tick count, or the clock's when none is held.
uint32_t paper_clock_ticks();

}  // namespace vornex
