// The portable reals against the x87's 80-bit long double, where the machine has one: every
// typed number reads to the same bits, and every value gives the same number text, the same
// 16-bit integer (or the same pending error), the same floor and the same random fraction.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "services/console.h"
#include "services/errors.h"
#include "support/real_values.h"
#include "support/test_numbers.h"
#include "support/x87_reals.h"

namespace vornex {
namespace {

// The seed of every test's random values: the digest below covers the lines that the x87
// comparison reads first.
constexpr uint64_t first_seed = 20261224;

// A random typed line of any form: "&" forms; signs, digits with a point anywhere, exponents
// of any length. The same lines on every machine: the C++ standard fixes the engine's
// output, and only that raw output is used.
std::string random_typed_line(std::mt19937_64& random) {
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };
  std::string line;
  if (pick(10) == 0) {
    line = "&";
    line += "HhOoQqBb7Z"[pick(10)];
    for (int k = pick(20); k > 0; --k) line += "0123456789ABCDEFabcdefg"[pick(23)];
    return line;
  }
  if (pick(3) == 0) line += "+- "[pick(3)];
  const int digits = 1 + pick(pick(4) == 0 ? 40 : 20);
  const int point = pick(digits + 2);
  for (int k = 0; k < digits; ++k) {
    if (k == point) line += '.';
    // Runs of zeros and nines reach the carries; other digits the rest.
    const int kind = pick(4);
    line += kind == 0 ? '0' : kind == 1 ? '9' : static_cast<char>('0' + pick(10));
  }
  if (pick(3) != 0) {
    line += "EeDd"[pick(4)];
    if (pick(2) == 0) line += "+-"[pick(2)];
    // Mostly within the range of reals; now and then beyond it, or very long.
    const int reach = pick(8);
    const uint64_t exponent = reach == 0 ? random() : reach < 3 ? random() % 5000 : random() % 100;
    line += std::to_string(exponent);
  }
  if (pick(4) == 0) line += "x.5";
  return line;
}

// A random real anywhere in the range, of either sign.
Real random_real(std::mt19937_64& random) {
  const int32_t exponent =
      lowest_real_exponent - 63 +
      static_cast<int32_t>(random() % (highest_real_exponent - lowest_real_exponent + 64));
  uint64_t significand = random() | uint64_t{1} << 63;
  // Bits worth less than the lowest place do not exist.
  const int32_t missing = lowest_real_exponent - exponent;
  if (missing > 0) significand &= ~((uint64_t{1} << missing) - 1);
  const Real x = real_bits(significand, exponent);
  return random() % 2 == 0 ? x : negated(x);
}

#if VORNEX_X87_REFERENCE

class RealDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_error_state(); }

  // The number text, or "error N" when one is raised.
  static std::string text_of(const Real& x) {
    try {
      return format_number(x);
    } catch (const RaisedError& e) {
      reset_error_state();
      return "error " + std::to_string(e.number);
    }
  }

  // Whether x gives the same results both ways; the first few differences are shown.
  void expect_same_services(const Real& x, std::string_view origin) {
    const long double old = x87::to_long_double(x);
    const std::optional<std::string> old_text = x87::format_number(old);
    const std::string text = text_of(x);
    if (text != old_text.value_or("error 6")) {
      report(origin, x, "text \"" + text + "\", x87 \"" + old_text.value_or("error 6") + "\"");
    }

    int16_t target = 1234;
    int16_t old_target = 1234;
    int16_t old_pending = 0;
    round_to_integer(x, target);
    x87::round_to_integer(old, old_target, old_pending);
    if (target != old_target || pending_arithmetic_error != old_pending) {
      report(origin, x,
             "integer " + std::to_string(target) + " pending " +
                 std::to_string(pending_arithmetic_error) + ", x87 " + std::to_string(old_target) +
                 " pending " + std::to_string(old_pending));
    }
    pending_arithmetic_error = 0;

    const Real floor = floor_value(x);
    const Real old_floor = x87::from_long_double(x87::floor_value(old));
    if (floor != old_floor) {
      report(origin, x,
             "floor " + ::testing::PrintToString(floor) + ", x87 " +
                 ::testing::PrintToString(old_floor));
    }
  }

  // The line read both ways, then what the value gives.
  void expect_same_reading(std::string_view line) {
    const Real x = read_typed_number(line);
    const Real old = x87::from_long_double(x87::read_typed_number(line));
    if (x != old) {
      report(line, x, "read, x87 " + ::testing::PrintToString(old));
      return;
    }
    expect_same_services(x, line);
  }

  void report(std::string_view origin, const Real& x, const std::string& what) {
    if (++differences_ <= 10) {
      ADD_FAILURE() << "\"" << origin << "\" = " << ::testing::PrintToString(x) << ": " << what;
    }
  }

  void TearDown() override { EXPECT_EQ(differences_, 0); }

  int differences_ = 0;
  std::mt19937_64 random_{first_seed};
};

TEST_F(RealDifferentialTest, TypedNumbers) {
  const char* const lines[] = {
      // Decimal and exponent forms, leniency.
      "",
      "abc",
      "  12 apples",
      "-3",
      "+7",
      "2.5",
      "1e2",
      "- 5",
      "12.7xyz",
      "1.2.3",
      "1d2",
      "1D-2",
      "5e-1",
      ".5",
      "5.",
      ".",
      "-.",
      "e5",
      "000123",
      "0.000123",
      "-0.25",
      "0.1",
      "1E2E3",
      "3e0004",
      "-0",
      "-0.0e5",
      "0e99999",
      "1e",
      "1e+",
      "1e-",
      "+-1",
      "\t\n 5",
      // Based forms.
      "&",
      "&H",
      "&HFFFF",
      "&hffff",
      "&H10000",
      "&H7FFF",
      "&H8000",
      "&17",
      "&O17",
      "&Q17",
      "&8",
      "&177777",
      "&200000",
      "&B101",
      "&b1021",
      "&Z1",
      "  &H10",
      "&H00000001",
      "&B1111111111111111",
      "&H-1",
      "&o",
      // Long digit strings: past 18 digits only the point moves.
      "1.23456789012345678",
      "123456789012345678",
      "1234567890123456789",
      "12345678901234567891",
      "99999999999999999999",
      "999999999999999999.5",
      "0.0001234567890123456789",
      "18446744073709551615",
      "18446744073709551616",
      "9223372036854775807",
      "9223372036854775808.5",
      "36893488147419103231",
      "0.00000000000000000000000000000000000000000000000000000000000000000000000000001",
      "1.0000000000000000000000000000000000000000000000000000000000000001",
      // Ties of a 64-bit significand: 2^64 + 1, 2^64 + 3 and their neighbours.
      "18446744073709551617",
      "18446744073709551619",
      "18446744073709551618",
      "36893488147419103233",
      "36893488147419103235",
      // 16-bit conversion edges.
      "32767.4",
      "32767.5",
      "32767.49999999999999999",
      "32767.50000000000000001",
      "-32768.5",
      "-32768.50000000000000001",
      "-32768.6",
      "0.5",
      "-0.5",
      "1.5",
      "2.5",
      "-2.5",
      "0.49999999",
      "0.50000000000000000001",
      "40000",
      "65535.5",
      "&HFFFF",
      // 7-digit text edges.
      "1234567.5",
      "1234568.5",
      "1234567.499999999999",
      "9999999.5",
      "9999999.49999999999",
      "99999995",
      "99999994.99999999999",
      "0.99999995",
      "0.010000005",
      "1.0000025e-60",
      "0.099999996",
      "12345675",
      "12345685",
      "1e7",
      "9999999",
      "1e-7",
      "0.00000012",
      // Huge and tiny exponents.
      "1e4931",
      "9.99999999999999999e4931",
      "1e4932",
      "10e4931",
      "0.1e4933",
      "-1e99999",
      "1e10000",
      "1e9999",
      "1e-99999",
      "1e-4933",
      "0.1e-4932",
      "9.99999999999999999e-4934",
      "-9.9e-4934",
      "1e-4940",
      "123e-30",
      "3.3621031431120935063e-4932",
      "3.6451995318824746025e-4951",
      "1e9999999999999999999",
      "1e-9999999999999999999",
      "1e99999999999999999999999999999999999",
      "-1e-99999999999999999999999999999999999",
      "0.000000000000000000000000000000000001e-4900",
      "100000000000000000000000000000000000000000e4890",
  };
  for (const char* line : lines) expect_same_reading(line);
}

// Random lines of every form: signs, digits with a point anywhere, exponents of any length.
TEST_F(RealDifferentialTest, GeneratedTypedNumbers) {
  for (int i = 0; i < 40000; ++i) expect_same_reading(random_typed_line(random_));
}

// The tie d.5 x 10^k of 7-digit text, typed, and the reals either side of what it reads as.
TEST_F(RealDifferentialTest, SevenDigitTextEdges) {
  for (int i = 0; i < 20000; ++i) {
    const uint64_t seven = i % 10 == 0 ? 9999999 : 1000000 + random_() % 9000000;
    const int exponent = i % 6 == 0 ? static_cast<int>(random_() % 9863) - 4931
                                    : static_cast<int>(random_() % 60) - 30;
    const std::string line = std::to_string(seven) + "5e" + std::to_string(exponent);
    expect_same_reading(line);
    const Real tie = read_typed_number(line);
    // Neighbours one unit away exist only where all 64 bits do.
    if (tie.kind != RealKind::finite || tie.exponent < lowest_real_exponent) continue;
    expect_same_services(next_larger_magnitude(tie), line);
    expect_same_services(next_smaller_magnitude(tie), line);
  }
}

// Every whole number and half of the 16-bit range and past it, and the reals next to them.
TEST_F(RealDifferentialTest, SixteenBitRoundingEdges) {
  for (int64_t halves = -2 * 32770 - 1; halves <= 2 * 32770 + 1; ++halves) {
    const Real x = make_real(halves < 0, static_cast<uint64_t>(halves < 0 ? -halves : halves), -1);
    expect_same_services(x, "halves " + std::to_string(halves));
    if (halves == 0) continue;
    expect_same_services(next_larger_magnitude(x), "above halves " + std::to_string(halves));
    expect_same_services(next_smaller_magnitude(x), "below halves " + std::to_string(halves));
  }
  // Fractions around one half and below, where the exponent alone decides.
  for (int32_t exponent = -200; exponent <= 0; ++exponent) {
    for (uint64_t significand : {uint64_t{1} << 63, ~uint64_t{0}, (uint64_t{3} << 62) + 1}) {
      const Real x = real_bits(significand, exponent);
      expect_same_services(x, "fraction");
      expect_same_services(negated(x), "fraction");
    }
  }
}

// Bit patterns over the whole range, subnormal ones included, and the values that are not
// numbers.
TEST_F(RealDifferentialTest, RandomValuesOverTheWholeRange) {
  for (int i = 0; i < 3000; ++i) expect_same_services(random_real(random_), "random bits");
  for (const Real& x : {infinite_real(false), infinite_real(true), undefined_real(),
                        real_bits(~uint64_t{0}, highest_real_exponent),
                        make_real(false, 1, lowest_real_exponent)}) {
    expect_same_services(x, "edge of the range");
  }
}

TEST_F(RealDifferentialTest, RandomFractions) {
  random_state = 0xFFFFFFFFu;
  for (int i = 0; i < 100000; ++i) {
    uint32_t bits_state = random_state;
    const Real fraction = random_fraction();
    bits_state = bits_state * random_multiplier + 1u;
    const Real old = x87::from_long_double(x87::random_fraction(bits_state >> 1));
    if (fraction != old) report("random fraction", fraction, ::testing::PrintToString(old));
    if (i % 100 == 0) expect_same_services(fraction, "random fraction");
  }
}

#else

TEST(RealDifferentialTest, NeedsTheX87Format) {
  GTEST_SKIP() << "long double is not the x87 80-bit format here: nothing to compare with";
}

#endif

// Machines without the x87 format are held to it through x86-64: the results for the first
// 20,000 random lines and 3,000 random values of the x87 comparisons above fold into one FNV-1a
// digest, recorded where that comparison passed, and every machine must give the same digest.
TEST(RealDigestTest, EveryMachineGivesTheResultsOfTheX87) {
  reset_error_state();
  uint64_t digest = 14695981039346656037u;
  const auto fold = [&](uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      digest = (digest ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211u;
    }
  };
  const auto fold_real = [&](const Real& x) {
    fold(static_cast<uint64_t>(x.kind), 1);
    fold(x.negative ? 1 : 0, 1);
    fold(x.significand, 8);
    fold(static_cast<uint32_t>(x.exponent), 4);
  };
  std::mt19937_64 lines(first_seed);
  std::mt19937_64 values(first_seed);
  for (int i = 0; i < 23000; ++i) {
    const Real x = i < 20000 ? read_typed_number(random_typed_line(lines)) : random_real(values);
    fold_real(x);
    for (char c : format_number(x)) fold(static_cast<uint8_t>(c), 1);
    int16_t target = 1234;
    round_to_integer(x, target);
    fold(static_cast<uint16_t>(target), 2);
    fold(static_cast<uint16_t>(pending_arithmetic_error), 2);
    pending_arithmetic_error = 0;
    fold_real(floor_value(x));
  }
  EXPECT_EQ(digest, 8673492276734865294u);
}

}  // namespace
}  // namespace vornex
