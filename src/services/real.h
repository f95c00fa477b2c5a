// Reals: binary floating point with a 64-bit significand, held and rounded by integer code
// alone, so that every machine gives the same results bit for bit.
//
// Why integers and not a float type: the values must be those of a 64-bit significand with
// the exponent range of the double-extended format (typed numbers from 10^-4933 to just
// under 10^4932, rounded to nearest, ties to even). No float type of the language has that
// on every machine: long double is 80-bit on x86, 128-bit on arm64 and s390x and plain
// binary64 on 32-bit ARM. The program does little with reals: it reads a typed number
// (the one operation that rounds), converts it to a 16-bit integer, takes a floor, makes a
// random fraction and writes the 7-digit number text, which needs the exact decimal value.
// Each of these is a few lines over a sign, a 64-bit integer and a binary exponent, and the
// decimal ones use a small big-integer of 32-bit limbs (no 128-bit integer type either, as
// 32-bit ARM has none).
//
// A finite value is (-1)^negative x significand x 2^exponent. The significand of a value
// other than zero has its top bit set; zero has significand 0 and exponent 0, with either
// sign. The double-extended range applies: the lowest bit of any value is worth at least
// 2^-16445 (so values below 2^-16382 carry fewer significant bits, as the format's
// subnormals do), and finite values stay below 2^16384. Every value has one form, so two
// reals are the same value exactly when their fields are equal (the two zeros differ).
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>

namespace vornex {

enum class RealKind : uint8_t { finite, infinite, undefined };

struct Real {
  RealKind kind = RealKind::finite;
  bool negative = false;
  uint64_t significand = 0;
  int32_t exponent = 0;

  constexpr Real() = default;
  // Every integer up to 64 bits converts exactly, and implicitly, as in arithmetic.
  template <std::integral T>
  requires(!std::same_as<T, bool>) constexpr Real(T n) {
    negative = n < 0;
    // The magnitude as unsigned, so that the most negative value has one too.
    const uint64_t magnitude =
        negative ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    if (magnitude != 0) {
      const int shift = std::countl_zero(magnitude);
      significand = magnitude << shift;
      exponent = -shift;
    }
  }

  bool operator==(const Real&) const = default;
};

// The weight of the lowest bit any value may have, and the largest exponent of a finite
// value (whose significand then reaches up to 2^16384).
inline constexpr int32_t lowest_real_exponent = -16445;
inline constexpr int32_t highest_real_exponent = 16320;

// +-magnitude x 2^power, exactly; the caller keeps it within the range above.
constexpr Real make_real(bool negative, uint64_t magnitude, int32_t power) {
  Real x;
  x.negative = negative;
  if (magnitude != 0) {
    const int shift = std::countl_zero(magnitude);
    x.significand = magnitude << shift;
    x.exponent = power - shift;
  }
  return x;
}

// The real nearest to +-digits x 10^scale (ties to even), or infinite beyond the range.
Real decimal_to_real(bool negative, uint64_t digits, int32_t scale);

// The first 8 significant decimal digits of a finite |x| other than 0, cut (not rounded),
// and where they stand: |x| = 0.d1d2...d8... x 10^exponent and leading8 = d1d2...d8.
struct LeadingDigits {
  uint64_t leading8;
  int32_t exponent;
};
LeadingDigits leading_decimal_digits(const Real& x);

}  // namespace vornex
