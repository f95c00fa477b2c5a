// Reals, their conversion to 16-bit integers and the clock-seeded random sequence.
#pragma once

#include <cstdint>

namespace vornex {

// Reals carry a 64-bit significand and round to nearest, ties to even.
using Real = long double;

// Rounds to the nearest integer (ties to even) and stores it in `target` when it
// fits in 16 bits; otherwise leaves `target` alone and leaves error 6 pending.
void round_to_integer(Real x, int16_t& target);

// The largest integral value not above x.
Real floor_value(Real x);

// The random state: all ones at program start.
extern uint32_t random_state;

// Advances the random sequence and returns its next 31-bit value s (0 to 2^31 - 1).
uint32_t next_random_bits();
// The next value of the sequence as a fraction s / 2^31 in [0, 1).
Real random_fraction();

// The state that seed_from_clock sets for a given tick count.
uint32_t seed_for_ticks(uint32_t ticks);
// Restarts the random sequence from the current clock tick count.
void seed_from_clock();

// One question number in 1..question_total from the next random value, computed
// exactly in integers: 1 + ((question_total * s) >> 31).
int32_t draw_question(int32_t question_total);
// The number the next draw_question(question_total) will give, without drawing it.
int32_t next_question(int32_t question_total);

}  // namespace vornex
