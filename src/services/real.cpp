// The two conversions of reals that need more than 64 bits: a decimal number rounded to a
// real, and a real's leading decimal digits. Both work exactly, on whole numbers of any size.
#include "services/real.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace vornex {

namespace {

// A whole number of any size: 32-bit limbs, the lowest first, no zero limb at the top
// (zero has none at all). 32-bit limbs, so that a limb times a limb fits in 64 bits.
using Limbs = std::vector<uint32_t>;

Limbs limbs_of(uint64_t value) {
  Limbs a;
  if (value != 0) a.push_back(static_cast<uint32_t>(value));
  if ((value >> 32) != 0) a.push_back(static_cast<uint32_t>(value >> 32));
  return a;
}

int64_t bit_length(const Limbs& a) {
  if (a.empty()) return 0;
  return 32 * static_cast<int64_t>(a.size() - 1) + (32 - std::countl_zero(a.back()));
}

bool bit(const Limbs& a, int64_t index) {
  const auto limb = static_cast<std::size_t>(index / 32);
  return limb < a.size() && ((a[limb] >> (index % 32)) & 1u) != 0;
}

// Whether any of bits 0 to count - 1 is set.
bool any_bit_below(const Limbs& a, int64_t count) {
  const auto whole = std::min(static_cast<std::size_t>(count / 32), a.size());
  if (std::any_of(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(whole),
                  [](uint32_t limb) { return limb != 0; }))
    return true;
  const auto part = static_cast<int>(count % 32);
  return whole < a.size() && part != 0 && (a[whole] & ((uint32_t{1} << part) - 1)) != 0;
}

// Bits from..from+63; the caller knows that none above them is set.
uint64_t bits_from(const Limbs& a, int64_t from) {
  uint64_t value = 0;
  for (int i = 63; i >= 0; --i) value = value << 1 | (bit(a, from + i) ? 1u : 0u);
  return value;
}

// a = a x factor + add.
void multiply_add(Limbs& a, uint32_t factor, uint32_t add) {
  uint64_t carry = add;
  for (uint32_t& limb : a) {
    const uint64_t product = uint64_t{limb} * factor + carry;
    limb = static_cast<uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) a.push_back(static_cast<uint32_t>(carry));
}

// a = a x base^count, in steps of the largest power of base that fits in a limb.
void multiply_by_power(Limbs& a, uint32_t base, int64_t count) {
  uint32_t step = 1;
  int64_t step_count = 0;
  while (step <= UINT32_MAX / base) {
    step *= base;
    ++step_count;
  }
  for (; count >= step_count; count -= step_count) multiply_add(a, step, 0);
  uint32_t rest = 1;
  for (; count > 0; --count) rest *= base;
  if (rest != 1) multiply_add(a, rest, 0);
}

void shift_left(Limbs& a, int64_t count) {
  if (a.empty()) return;
  const auto part = static_cast<int>(count % 32);
  if (part != 0) {
    uint32_t carry = 0;
    for (uint32_t& limb : a) {
      const uint32_t out = limb >> (32 - part);
      limb = limb << part | carry;
      carry = out;
    }
    if (carry != 0) a.push_back(carry);
  }
  a.insert(a.begin(), static_cast<std::size_t>(count / 32), 0u);
}

Limbs shifted_right(const Limbs& a, int64_t count) {
  const auto whole = static_cast<std::size_t>(count / 32);
  if (whole >= a.size()) return {};
  Limbs r(a.begin() + static_cast<std::ptrdiff_t>(whole), a.end());
  const auto part = static_cast<int>(count % 32);
  if (part != 0) {
    for (std::size_t i = 0; i < r.size(); ++i) {
      const uint32_t above = i + 1 < r.size() ? r[i + 1] << (32 - part) : 0u;
      r[i] = r[i] >> part | above;
    }
    if (r.back() == 0) r.pop_back();
  }
  return r;
}

// a = 2a + (one ? 1 : 0).
void shift_in(Limbs& a, bool one) {
  shift_left(a, 1);
  if (one) {
    if (a.empty()) {
      a.push_back(1u);
    } else {
      a[0] |= 1u;
    }
  }
}

int compare(const Limbs& a, const Limbs& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// a = a - b, for a >= b.
void subtract(Limbs& a, const Limbs& b) {
  uint32_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const uint64_t take = uint64_t{i < b.size() ? b[i] : 0u} + borrow;
    borrow = a[i] < take ? 1u : 0u;
    a[i] = static_cast<uint32_t>(a[i] - take);
  }
  while (!a.empty() && a.back() == 0) a.pop_back();
}

// quotient = floor(n / divisor), for a divisor other than 0; returns whether a remainder
// is left. Long division a bit at a time: n's top bits below the divisor start it off, and
// each further bit of n makes one bit of the quotient (the callers need few of them).
bool divide_by(const Limbs& n, const Limbs& divisor, Limbs& quotient) {
  const int64_t quotient_bits = std::max<int64_t>(bit_length(n) - bit_length(divisor) + 1, 0);
  Limbs remainder = shifted_right(n, quotient_bits);
  quotient.clear();
  for (int64_t i = quotient_bits - 1; i >= 0; --i) {
    shift_in(remainder, bit(n, i));
    const bool fits = compare(remainder, divisor) >= 0;
    if (fits) subtract(remainder, divisor);
    shift_in(quotient, fits);
  }
  return !remainder.empty();
}

Real signed_zero(bool negative) {
  Real zero;
  zero.negative = negative;
  return zero;
}

// The real nearest to +-(m + f) x 2^power, ties to even. `inexact` says that a fraction f
// strictly between 0 and 1 was cut off m; it is only ever so when m has more than 65
// bits, so that f lies below the bit that decides the rounding.
Real round_to_real(bool negative, const Limbs& m, int64_t power, bool inexact) {
  const int64_t length = bit_length(m);
  if (length == 0) return signed_zero(negative);
  // The bits dropped: those past the 64th, and more where the lowest kept bit would be
  // worth less than the range allows.
  const int64_t dropped = std::max<int64_t>({length - 64, lowest_real_exponent - power, 0});
  uint64_t kept = dropped >= length ? 0 : bits_from(m, dropped);
  int64_t kept_power = power + dropped;
  if (dropped > 0) {
    const bool half = bit(m, dropped - 1);
    const bool below_half = inexact || any_bit_below(m, dropped - 1);
    if (half && (below_half || (kept & 1u) != 0)) {
      ++kept;
      if (kept == 0) {  // carried out of 64 bits: 2^64
        kept = uint64_t{1} << 63;
        ++kept_power;
      }
    }
  }
  if (kept == 0) return signed_zero(negative);
  const int shift = std::countl_zero(kept);
  if (kept_power - shift > highest_real_exponent) {
    Real infinite;
    infinite.kind = RealKind::infinite;
    infinite.negative = negative;
    return infinite;
  }
  return make_real(negative, kept, static_cast<int32_t>(kept_power));
}

}  // namespace

Real decimal_to_real(bool negative, uint64_t digits, int32_t scale) {
  Limbs n = limbs_of(digits);
  if (scale >= 0) {
    multiply_by_power(n, 10, scale);
    return round_to_real(negative, n, 0, false);
  }
  if (n.empty()) return signed_zero(negative);
  // digits / 10^-scale: the quotient of n x 2^shift by the power of ten, to 66 bits or
  // more, and whether a remainder is left.
  Limbs divisor{1u};
  multiply_by_power(divisor, 10, -int64_t{scale});
  const int64_t shift = std::max<int64_t>(0, bit_length(divisor) - bit_length(n) + 66);
  shift_left(n, shift);
  Limbs quotient;
  const bool inexact = divide_by(n, divisor, quotient);
  return round_to_real(negative, quotient, -shift, inexact);
}

LeadingDigits leading_decimal_digits(const Real& x) {
  // |x| = significand x 2^exponent lies in [2^(exponent + 63), 2^(exponent + 64)), so its
  // decimal exponent is at least guess = floor((exponent + 63) log10(2)) + 1, and at most
  // one more (log10(2) in 32-bit fixed point; the checks below catch a guess that is off).
  const int64_t low_power = int64_t{x.exponent} + 63;
  int64_t guess = ((low_power * 1292913986) >> 32) + 1;
  for (;;) {
    // floor(|x| x 10^(8 - guess)), made exact by doing each step in whole numbers: a
    // power of two in the divisor is a shift, and floor(floor(a / b) / c) = floor(a / bc).
    const int64_t power_of_ten = 8 - guess;
    Limbs n = limbs_of(x.significand);
    if (power_of_ten > 0) multiply_by_power(n, 10, power_of_ten);
    if (x.exponent >= 0) {
      shift_left(n, x.exponent);
    } else {
      n = shifted_right(n, -int64_t{x.exponent});
    }
    if (power_of_ten < 0) {
      Limbs divisor{1u};
      multiply_by_power(divisor, 10, -power_of_ten);
      Limbs quotient;
      divide_by(n, divisor, quotient);
      n = quotient;
    }
    // Now 10^7 <= n < 10^9 when the guess is right or one too low.
    const uint64_t leading = n.size() > 2 ? ~uint64_t{0} : bits_from(n, 0);
    if (n.size() > 2 || leading >= 1000000000) {
      ++guess;  // far too low: only a wrong guess
      continue;
    }
    if (leading < 10000000) {
      --guess;
      continue;
    }
    if (leading >= 100000000) return {leading / 10, static_cast<int32_t>(guess + 1)};
    return {leading, static_cast<int32_t>(guess)};
  }
}

}  // namespace vornex
