// Reals in tests: written by their parts, and shown by their parts in failure messages.
#pragma once

#include <cmath>
#include <cstdint>
#include <ostream>

#include "services/real.h"

namespace vornex {

// significand x 2^exponent, the significand's top bit set (or the whole of it zero).
inline Real real_bits(uint64_t significand, int32_t exponent) {
  return make_real(false, significand, exponent);
}

inline Real negated(Real x) {
  x.negative = !x.negative;
  return x;
}

inline Real infinite_real(bool negative) {
  Real x;
  x.kind = RealKind::infinite;
  x.negative = negative;
  return x;
}

inline Real undefined_real() {
  Real x;
  x.kind = RealKind::undefined;
  return x;
}

// The neighbours of a finite value other than zero, one unit of its last place away in
// magnitude (within the range of full 64-bit significands).
inline Real next_larger_magnitude(Real x) {
  if (++x.significand == 0) {
    x.significand = uint64_t{1} << 63;
    ++x.exponent;
  }
  return x;
}

inline Real next_smaller_magnitude(Real x) {
  if (--x.significand < uint64_t{1} << 63) {
    x.significand = x.significand << 1 | 1;
    --x.exponent;
  }
  return x;
}

// A finite real as the nearest binary64, for comparisons with a tolerance.
inline double approximately(const Real& x) {
  const double magnitude = std::ldexp(static_cast<double>(x.significand), x.exponent);
  return x.negative ? -magnitude : magnitude;
}

// How gtest shows a real: sign, significand in hexadecimal, power of two.
inline void PrintTo(const Real& x, std::ostream* out) {
  *out << (x.negative ? '-' : '+');
  if (x.kind == RealKind::infinite) {
    *out << "infinity";
  } else if (x.kind == RealKind::undefined) {
    *out << "undefined";
  } else {
    *out << "0x" << std::hex << x.significand << std::dec << " x 2^" << x.exponent;
  }
}

}  // namespace vornex
