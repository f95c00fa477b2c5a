// Real-to-integer conversion, floor, and the random sequence with its seed for a clock tick.
#include "services/numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "services/errors.h"
#include "support/real_values.h"
#include "support/test_numbers.h"
#include "support/x87_reals.h"

namespace vornex {
namespace {

class NumbersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_error_state();
    random_state = 0xFFFFFFFFu;
  }
};

// The state whose successor is `next`: the multiplier is odd, so it has an inverse mod 2^32.
uint32_t state_before(uint32_t next) {
  uint32_t inverse =
      random_multiplier;  // Newton's iteration doubles the correct low bits each step.
  for (int i = 0; i < 5; ++i) inverse *= 2u - random_multiplier * inverse;
  return (next - 1u) * inverse;
}

// n / 2, exactly.
Real half_of(int64_t n) {
  return make_real(n < 0, static_cast<uint64_t>(n < 0 ? -n : n), -1);
}

// --- round_to_integer ---

struct RoundCase {
  Real x;
  int16_t expected;
};

TEST_F(NumbersTest, RoundsToNearestWithTiesToEven) {
  const RoundCase cases[] = {
      {half_of(1), 0},
      {half_of(3), 2},
      {half_of(5), 2},
      {half_of(7), 4},
      {half_of(-1), 0},
      {half_of(-5), -2},
      {half_of(-3), -2},
      {real_bits(0xFFFFFFAA19C4773E, -65), 0},      // 0.49999999
      {real_bits(0xFFFECCCCCCCCCCCD, -49), 32767},  // 32767.4
      {half_of(-65537), -32768},
      {-32768, -32768},
      {7, 7},
      {real_bits(0xBFFFFF94A035950D, -62), 3},  // 2.9999999
      {negated(0), 0},
  };
  for (const auto& c : cases) {
    int16_t target = 1234;
    round_to_integer(c.x, target);
    EXPECT_EQ(target, c.expected) << "x = " << ::testing::PrintToString(c.x);
    EXPECT_EQ(pending_arithmetic_error, 0) << "x = " << ::testing::PrintToString(c.x);
  }
}

TEST_F(NumbersTest, OutOfRangeLeavesTargetAndSetsSixPending) {
  const Real cases[] = {
      half_of(65535),
      negated(real_bits(0x800099999999999A, -48)),  // -32768.6
      40000,
      -40000,
      real_bits(0xC9F2C9CD04674EDF, 36),  // 1e30
  };
  for (const Real& x : cases) {
    reset_error_state();
    int16_t target = 99;
    round_to_integer(x, target);
    EXPECT_EQ(target, 99) << "x = " << ::testing::PrintToString(x);
    EXPECT_EQ(pending_arithmetic_error, 6) << "x = " << ::testing::PrintToString(x);
  }
}

TEST_F(NumbersTest, SecondFailureChangesNothing) {
  int16_t target = 12;
  round_to_integer(40000, target);
  ASSERT_EQ(pending_arithmetic_error, 6);
  round_to_integer(40000, target);
  EXPECT_EQ(pending_arithmetic_error, 6);
  EXPECT_EQ(target, 12);
  // A conversion that fits still stores while the error waits.
  round_to_integer(3, target);
  EXPECT_EQ(target, 3);
  EXPECT_EQ(pending_arithmetic_error, 6);
}

TEST_F(NumbersTest, FailureKeepsAnEarlierPendingNumber) {
  pending_arithmetic_error = 11;
  int16_t target = 0;
  round_to_integer(-99999, target);
  EXPECT_EQ(pending_arithmetic_error, 11);
}

// --- floor_value ---

TEST_F(NumbersTest, FloorIsExact) {
  EXPECT_EQ(floor_value(real_bits(0xB99999999999999A, -62)), 2);  // 2.9
  EXPECT_EQ(floor_value(half_of(-1)), -1);
  EXPECT_EQ(floor_value(5), 5);
  EXPECT_EQ(floor_value(0), 0);
  // Needs all 64 significand bits: a binary64 detour would round it to 2^62 + 1.
  const Real big = make_real(false, (uint64_t{1} << 63) + 1, -1);  // 2^62 + 0.5
  EXPECT_EQ(floor_value(big), int64_t{1} << 62);
  EXPECT_EQ(floor_value((int64_t{1} << 62) + 1), (int64_t{1} << 62) + 1);
}

// --- random sequence ---

TEST_F(NumbersTest, ThreeFractionsFromStateZero) {
  random_state = 0;
  EXPECT_EQ(random_fraction(), 0);
  EXPECT_EQ(random_state, 0x00000001u);
  EXPECT_EQ(random_fraction(), make_real(false, 67387907, -31));
  EXPECT_EQ(random_state, 0x08088406u);
  const Real third = random_fraction();
  EXPECT_EQ(random_state, 0xDC6DAC1Fu);
  EXPECT_EQ(third, make_real(false, 0xDC6DAC1Fu >> 1, -31));
  EXPECT_NEAR(approximately(third), 0.8610484670, 1e-10);
}

TEST_F(NumbersTest, FirstFractionAtProgramStart) {
  EXPECT_EQ(random_state, 0xFFFFFFFFu);
  const Real f = random_fraction();
  EXPECT_EQ(random_state, 0xF7F77BFCu);
  EXPECT_NEAR(approximately(f), 0.9686200609, 1e-10);
}

TEST_F(NumbersTest, NextRandomBitsIsTheTopThirtyOneBits) {
  random_state = 0x08088406u;
  EXPECT_EQ(next_random_bits(), 0xDC6DAC1Fu >> 1);
}

TEST_F(NumbersTest, LargestFractionIsOneLessTwoToMinusThirtyOne) {
  for (uint32_t last : {0xFFFFFFFEu, 0xFFFFFFFFu}) {
    random_state = state_before(last);
    const Real f = random_fraction();
    EXPECT_EQ(random_state, last);
    EXPECT_EQ(f, make_real(false, 0x7FFFFFFF, -31));  // 1 - 2^-31
  }
}

// --- the clock seed ---

TEST_F(NumbersTest, SeedReferenceValues) {
  EXPECT_EQ(seed_for_ticks(0), 0x00000000u);
  EXPECT_EQ(seed_for_ticks(1), 0x3D60F98Eu);
  EXPECT_EQ(seed_for_ticks(18), 0x3F7D18C0u);
  EXPECT_EQ(seed_for_ticks(65536), 0x4560F98Eu);
  EXPECT_EQ(std::bit_cast<float>(seed_for_ticks(65536)), 3599.59716796875f);
}

TEST_F(NumbersTest, SeedAtMidnightMakesTheNextFractionZero) {
  random_state = seed_for_ticks(0);
  EXPECT_EQ(random_fraction(), 0);
}

// The state is the binary32 encoding of ticks x the binary64 factor, the product formed in
// binary64 and rounded to binary32: the integer code against the machine's own floats, over
// every tick of a day and beyond. Every tick of a day gets its own state, and where long
// double has a 64-bit significand, the product formed with it gives the same.
TEST_F(NumbersTest, SeedOverEveryTickOfADay) {
  // Seconds per tick of the PC clock, from its definition: 65536 / 1193180.
  const double factor = 65536.0 / 1193180.0;
  const auto from_floats = [&](uint32_t t) {
    return std::bit_cast<uint32_t>(static_cast<float>(static_cast<double>(t) * factor));
  };
  uint32_t previous = seed_for_ticks(0);
  int mismatches = 0;
  int wide_mismatches = 0;
  int repeats = 0;
  for (uint32_t t = 0; t <= 1573040; ++t) {
    const uint32_t state = seed_for_ticks(t);
    if (state != from_floats(t)) ++mismatches;
#if VORNEX_X87_REFERENCE
    const long double wide_factor = factor;
    const float from_wide = static_cast<float>(static_cast<long double>(t) * wide_factor);
    if (std::bit_cast<uint32_t>(from_wide) != state) ++wide_mismatches;
#endif
    if (t > 0 && state == previous) ++repeats;
    previous = state;
  }
  // Past a day, up to the largest count.
  uint32_t t = 0x9E3779B9u;
  for (int i = 0; i < 1000000; ++i) {
    t = t * 2654435761u + 1u;
    if (seed_for_ticks(t) != from_floats(t)) ++mismatches;
  }
  if (seed_for_ticks(0xFFFFFFFFu) != from_floats(0xFFFFFFFFu)) ++mismatches;
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(wide_mismatches, 0);
  EXPECT_EQ(repeats, 0);
}

// --- the draw ---

std::vector<int32_t> draws(uint32_t state, int32_t question_total, int count) {
  random_state = state;
  std::vector<int32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(draw_question(question_total));
  return out;
}

TEST_F(NumbersTest, DrawSequencesOfTheSelectionExamples) {
  // From state 0 with 5 questions: first draws, then the redraws of four passes.
  EXPECT_EQ(draws(0, 5, 10), (std::vector<int32_t>{1, 1, 5, 2, 2, 4, 2, 1, 2, 3}));
  EXPECT_EQ(draws(seed_for_ticks(18), 10, 5), (std::vector<int32_t>{6, 6, 8, 5, 7}));
}

TEST_F(NumbersTest, DrawStaysWithinOneToTotal) {
  for (uint32_t last : {0x00000000u, 0x00000001u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    for (int32_t total : {1, 2, 32767, 2147483647}) {
      random_state = state_before(last);
      const int32_t d = draw_question(total);
      EXPECT_EQ(d, last <= 1 ? 1 : total) << "total " << total << " state " << last;
    }
  }
}

// The integer draw equals 1 + floor(question_total x fraction) in reals, where the product
// is exact.
TEST_F(NumbersTest, DrawMatchesTheRealNumberForm) {
  const int32_t totals[] = {1, 2, 3, 5, 7, 10, 100, 1000, 2000, 32767, 65536, 1000003, 2147483647};
  int differences = 0;
  for (int32_t total : totals) {
    uint32_t state = 0x12345678u ^ static_cast<uint32_t>(total);
    for (int i = 0; i < 20000; ++i) {
      // total x fraction = total x s / 2^31, exact in 62 bits.
      random_state = state;
      const Real product = make_real(false, static_cast<uint64_t>(total) * next_random_bits(), -31);
      random_state = state;
      if (floor_value(product) != draw_question(total) - 1) ++differences;
      state = random_state;
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace vornex
