// Real-to-integer conversion and the clock-seeded linear congruential sequence.
#include "services/numbers.h"

#include <bit>

#include "platform/clock.h"
#include "services/error_numbers.h"
#include "services/errors.h"

namespace vornex {

uint32_t random_state = 0xFFFFFFFFu;

namespace {

// The binary64 value nearest to 65536 / 1193180: seconds per clock tick.
constexpr double seconds_per_tick = std::bit_cast<double>(0x3FAC1F31BA31008BULL);

}  // namespace

void round_to_integer(Real x, int16_t& target) {
  // The magnitude rounded to a whole number, ties to even, as long as it may still fit.
  uint64_t rounded = 0;
  bool fits = x.kind == RealKind::finite;
  if (fits && x.significand != 0) {
    // |x| = significand x 2^exponent with the top bit set: 2^63 or more when the exponent
    // is not negative, below one half when it is -65 or less.
    if (x.exponent >= 0) {
      fits = false;
    } else if (x.exponent > -65) {
      const int fraction_bits = -x.exponent;  // 1 to 64
      const uint64_t whole = fraction_bits == 64 ? 0 : x.significand >> fraction_bits;
      const uint64_t half = uint64_t{1} << (fraction_bits - 1);
      const uint64_t fraction = x.significand & (half | (half - 1));
      rounded = whole + ((fraction > half || (fraction == half && (whole & 1u) != 0)) ? 1 : 0);
    }
  }
  const uint64_t limit = x.negative ? 32768 : 32767;
  if (fits && rounded <= limit) {
    target = static_cast<int16_t>(x.negative ? -static_cast<int32_t>(rounded)
                                             : static_cast<int32_t>(rounded));
    return;
  }
  if (pending_arithmetic_error == 0) pending_arithmetic_error = error_overflow;
}

Real floor_value(Real x) {
  // Infinite, undefined, zero, and values of 2^63 or more are their own floor.
  if (x.kind != RealKind::finite || x.significand == 0 || x.exponent >= 0) return x;
  if (x.exponent <= -64) return x.negative ? Real(-1) : Real(0);  // 0 < |x| < 1
  const int fraction_bits = -x.exponent;
  const uint64_t fraction = x.significand & ((uint64_t{1} << fraction_bits) - 1);
  if (fraction == 0) return x;
  // Cutting the fraction off rounds toward zero; below zero the floor is one further.
  const uint64_t whole = (x.significand >> fraction_bits) + (x.negative ? 1 : 0);
  return make_real(x.negative, whole, 0);
}

uint32_t next_random_bits() {
  // Unsigned arithmetic wraps modulo 2^32 by itself.
  random_state = random_state * random_multiplier + 1u;
  return random_state >> 1;
}

Real random_fraction() {
  return make_real(false, next_random_bits(), -31);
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
