// Placeholder until this unit is written.
#include "services/numbers.h"

#include <cstdlib>

namespace vornex {

uint32_t random_state = 0xFFFFFFFFu;
void round_to_integer(Real, int16_t&) { std::abort(); }
Real floor_value(Real) { std::abort(); }
uint32_t next_random_bits() { std::abort(); }
Real random_fraction() { std::abort(); }
uint32_t seed_for_ticks(uint32_t) { std::abort(); }
void seed_from_clock() { std::abort(); }
int32_t draw_question(int32_t) { std::abort(); }

}  // namespace vornex
