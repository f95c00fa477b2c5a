// Operations on reals and the random sequence that only the tests use: the floor of a
// real, the next random value as a fraction, and one question number drawn from it. The
// program draws its questions through QuestionDraws (services/numbers.h); the tests check
// its draws, and the pairwise passes of the selection, against these.
#pragma once

#include <cstdint>

#include "services/numbers.h"
#include "services/real.h"

namespace vornex {

// The largest integral value not above x.
inline Real floor_value(Real x) {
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

// The next value of the sequence as a fraction s / 2^31 in [0, 1).
inline Real random_fraction() {
  return make_real(false, next_random_bits(), -31);
}

// One question number in 1..question_total from the next random value, computed exactly
// in integers: 1 + ((question_total * s) >> 31), as QuestionDraws draws it.
inline int32_t draw_question(int32_t question_total) {
  // question_total * s needs at most 62 bits; the arithmetic shift floors like the real form.
  const int64_t product = static_cast<int64_t>(question_total) * next_random_bits();
  return static_cast<int32_t>(1 + (product >> 31));
}

}  // namespace vornex
