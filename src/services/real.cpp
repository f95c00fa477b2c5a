// The two conversions of reals that need more than 64 bits: a decimal number rounded to a
// real, and a real's leading decimal digits. Both work exactly, on whole numbers of any size.
#include "services/real.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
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

// a = a x factor.
void multiply_by(Limbs& a, uint32_t factor) {
  uint64_t carry = 0;
  for (uint32_t& limb : a) {
    const uint64_t product = uint64_t{limb} * factor + carry;
    limb = static_cast<uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) a.push_back(static_cast<uint32_t>(carry));
}

// a x b, limb by limb.
Limbs product(const Limbs& a, const Limbs& b) {
  if (a.empty() || b.empty()) return {};
  Limbs r(a.size() + b.size(), 0u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
      const uint64_t t = uint64_t{a[i]} * b[j] + r[i + j] + carry;
      r[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    r[i + b.size()] = static_cast<uint32_t>(carry);
  }
  while (!r.empty() && r.back() == 0) r.pop_back();
  return r;
}

// 10^count. The powers 10^(256 k) are stored once made (the largest a real needs, about
// 10^4960, takes some 2 KB), so a power costs a copy and a few steps of 10^9.
Limbs power_of_ten(int64_t count) {
  constexpr int64_t block = 256;
  static std::vector<Limbs> blocks{Limbs{1u}};
  const auto wanted = static_cast<std::size_t>(count / block);
  while (blocks.size() <= wanted) {
    Limbs next = blocks.back();
    for (int64_t i = 0; i < block; i += 8) multiply_by(next, 100000000u);
    blocks.push_back(std::move(next));
  }
  Limbs power = blocks[wanted];
  int64_t rest = count % block;
  for (; rest >= 9; rest -= 9) multiply_by(power, 1000000000u);
  uint32_t last = 1;
  for (; rest > 0; --rest) last *= 10;
  if (last != 1) multiply_by(power, last);
  return power;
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
  // The bits dropped: those past the 64th, and more where the lowest retained bit would be
  // worth less than the range allows.
  const int64_t dropped = std::max<int64_t>({length - 64, lowest_real_exponent - power, 0});
  uint64_t retained = dropped >= length ? 0 : bits_from(m, dropped);
  int64_t retained_power = power + dropped;
  if (dropped > 0) {
    const bool half = bit(m, dropped - 1);
    const bool below_half = inexact || any_bit_below(m, dropped - 1);
    if (half && (below_half || (retained & 1u) != 0)) {
      ++retained;
      if (retained == 0) {  // carried out of 64 bits: 2^64
        retained = uint64_t{1} << 63;
        ++retained_power;
      }
    }
  }
  if (retained == 0) return signed_zero(negative);
  const int shift = std::countl_zero(retained);
  if (retained_power - shift > highest_real_exponent) {
    Real infinite;
    infinite.kind = RealKind::infinite;
    infinite.negative = negative;
    return infinite;
  }
  return make_real(negative, retained, static_cast<int32_t>(retained_power));
}

}  // namespace

Real decimal_to_real(bool negative, uint64_t digits, int32_t scale) {
  Limbs n = limbs_of(digits);
  if (scale >= 0) return round_to_real(negative, product(n, power_of_ten(scale)), 0, false);
  if (n.empty()) return signed_zero(negative);
  // digits / 10^-scale: the quotient of n x 2^shift by the power of ten, to 66 bits or
  // more, and whether a remainder is left.
  const Limbs divisor = power_of_ten(-int64_t{scale});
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
    const int64_t ten_power = 8 - guess;
    Limbs n = limbs_of(x.significand);
    if (ten_power > 0) n = product(n, power_of_ten(ten_power));
    if (x.exponent >= 0) {
      shift_left(n, x.exponent);
    } else {
      n = shifted_right(n, -int64_t{x.exponent});
    }
    if (ten_power < 0) {
      const Limbs divisor = power_of_ten(-ten_power);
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
