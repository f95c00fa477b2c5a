// Real-to-integer conversion and the clock-seeded linear congruential sequence.
#include "services/numbers.h"

#include <bit>
#include <cmath>

#include "platform/clock.h"
#include "services/error_numbers.h"
#include "services/errors.h"

namespace vornex {

uint32_t random_state = 0xFFFFFFFFu;

namespace {

constexpr Real two_to_31 = 2147483648.0L;

// The binary64 value nearest to 65536 / 1193180: seconds per clock tick.
constexpr double seconds_per_tick = std::bit_cast<double>(0x3FAC1F31BA31008BULL);

}  // namespace

void round_to_integer(Real x, int16_t& target) {
  // rintl rounds in the current mode, which the program never leaves: nearest, ties to even.
  const Real rounded = std::rintl(x);
  // Written so that a NaN fails the test as well.
  if (rounded >= -32768.0L && rounded <= 32767.0L) {
    target = static_cast<int16_t>(rounded);
    return;
  }
  if (pending_arithmetic_error == 0) pending_arithmetic_error = error_overflow;
}

Real floor_value(Real x) {
  return std::floor(x);
}

uint32_t next_random_bits() {
  // Unsigned arithmetic wraps modulo 2^32 by itself.
  random_state = random_state * random_multiplier + 1u;
  return random_state >> 1;
}

Real random_fraction() {
  return static_cast<Real>(next_random_bits()) / two_to_31;
}

uint32_t seed_for_ticks(uint32_t ticks) {
  const double seconds = static_cast<double>(ticks) * seconds_per_tick;
  return std::bit_cast<uint32_t>(static_cast<float>(seconds));
}

void seed_from_clock() {
  random_state = seed_for_ticks(clock_ticks());
}

int32_t next_question(int32_t question_total) {
  const uint32_t s = (random_state * random_multiplier + 1u) >> 1;
  return static_cast<int32_t>(1 + ((static_cast<int64_t>(question_total) * s) >> 31));
}

int32_t draw_question(int32_t question_total) {
  // question_total * s needs at most 62 bits; the arithmetic shift floors like the real form.
  const int64_t product = static_cast<int64_t>(question_total) * next_random_bits();
  return static_cast<int32_t>(1 + (product >> 31));
}

}  // namespace vornex
