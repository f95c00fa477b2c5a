// Real-to-integer conversion and the clock-seeded linear congruential sequence.
#include "services/numbers.h"

#include <bit>
#include <cstdint>

#include "services/error_numbers.h"
#include "services/errors.h"

namespace vornex {

uint32_t random_state = 0xFFFFFFFFu;

namespace {

// Seconds per clock tick: the binary64 value nearest to 65536 / 1193180 (0x3FAC1F31BA31008B),
// as its 53-bit significand, a unit of which is worth 2^-57.
constexpr uint64_t seconds_per_tick_significand = 0x1C1F31BA31008BULL;
constexpr int seconds_per_tick_power = -57;

bool wide_bit(uint64_t high, uint64_t low, int index) {
  return ((index < 64 ? low >> index : high >> (index - 64)) & 1u) != 0;
}

// Whether any of the lowest `count` bits (1 to 127) of high:low is set.
bool wide_bits_below(uint64_t high, uint64_t low, int count) {
  if (count < 64) return (low & ((uint64_t{1} << count) - 1)) != 0;
  return low != 0 || (count > 64 && (high & ((uint64_t{1} << (count - 64)) - 1)) != 0);
}

// The 128-bit whole number high:low rounded to `bits` (at most 63) significant bits, to
// nearest with ties to even: the retained bits are returned, the dropped ones added to `power`.
uint64_t round_to_bits(uint64_t high, uint64_t low, int bits, int& power) {
  const int length = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low);
  if (length <= bits) return low;
  int dropped = length - bits;
  uint64_t retained =
      dropped >= 64 ? high >> (dropped - 64) : low >> dropped | (high << 1 << (63 - dropped));
  retained &= (uint64_t{1} << bits) - 1;
  if (wide_bit(high, low, dropped - 1) &&
      (wide_bits_below(high, low, dropped - 1) || (retained & 1u) != 0)) {
    if (++retained == uint64_t{1} << bits) {
      retained >>= 1;
      ++dropped;
    }
  }
  power += dropped;
  return retained;
}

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

uint32_t next_random_bits() {
  // Unsigned arithmetic wraps modulo 2^32 by itself.
  random_state = random_state * random_multiplier + 1u;
  return random_state >> 1;
}

uint32_t seed_for_ticks(uint32_t ticks) {
  if (ticks == 0) return 0;
  // ticks x seconds per tick, exactly (up to 85 bits), from two 32 x 32-bit halves.
  const uint64_t low_part = ticks * (seconds_per_tick_significand & 0xFFFFFFFFu);
  const uint64_t high_part = ticks * (seconds_per_tick_significand >> 32);
  const uint64_t low = low_part + (high_part << 32);
  const uint64_t high = (high_part >> 32) + (low < low_part ? 1u : 0u);
  // Rounded as the binary64 product, then that to binary32, each to nearest, ties to even.
  // (No count of 32 bits meets an exact tie in either rounding, but the rule is retained.)
  int power = seconds_per_tick_power;
  const uint64_t seconds = round_to_bits(high, low, 53, power);
  const uint64_t single = round_to_bits(0, seconds, 24, power);
  // The binary32 encoding of single x 2^power, which is 1.f x 2^(power + 23): a biased
  // exponent and the 23 bits below the leading one.
  return static_cast<uint32_t>(power + 23 + 127) << 23 | static_cast<uint32_t>(single & 0x7FFFFFu);
}

}  // namespace vornex
