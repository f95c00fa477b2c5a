// The number text (format_number) and the reading of typed numbers (read_typed_number).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "services/console.h"
#include "services/errors.h"
#include "support/real_values.h"

namespace vornex {
namespace {

class NumberTextTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_error_state(); }
};

struct FormatCase {
  Real x;
  const char* text;
};

void expect_formats(const FormatCase* begin, const FormatCase* end) {
  for (const FormatCase* c = begin; c != end; ++c) {
    EXPECT_EQ(format_number(c->x), c->text) << "x = " << ::testing::PrintToString(c->x);
  }
}

TEST_F(NumberTextTest, WholeNumbersAreSignDigitsAndBlank) {
  const FormatCase cases[] = {
      {0, " 0 "},
      {negated(0), " 0 "},
      {5, " 5 "},
      {7, " 7 "},
      {10, " 10 "},
      {100, " 100 "},
      {32767, " 32767 "},
      {1234567, " 1234567 "},
      {9999999, " 9999999 "},
      {-1, "-1 "},
      {-5, "-5 "},
      {-32768, "-32768 "},
      {-9999999, "-9999999 "},
  };
  expect_formats(std::begin(cases), std::end(cases));
}

// Values that are not dyadic are written by their bits: the nearest to the decimal shown.
TEST_F(NumberTextTest, TheFiveForms) {
  const FormatCase cases[] = {
      // Digits, then zeros.
      {1200000, " 1200000 "},
      // Point inside the digits.
      {make_real(false, 3, -1), " 1.5 "},
      {make_real(true, 3, -1), "-1.5 "},
      {real_bits(0xF6E9D495182A9931, -57), " 123.4567 "},  // 123.4567
      {real_bits(0x96B43E6666666666, -43), " 1234568 "},   // 1234567.8
      // Point first, no zero before it.
      {make_real(false, 1, -1), " .5 "},
      {make_real(true, 1, -1), "-.5 "},
      {real_bits(0xCCCCCCCCCCCCCCCD, -68), " .05 "},       // 0.05
      {real_bits(0x8637BD05AF6C69B6, -83), " .000001 "},   // 0.000001
      {real_bits(0xA10FAFA06C1BB20D, -83), " .0000012 "},  // 0.0000012
      {real_bits(0xD6BF94D5E57A42BC, -87), " .0000001 "},  // 1e-7
      // Exponent above 7.
      {12345678, " 1.234568E+7 "},
      {-12345678, "-1.234568E+7 "},
      {10000000, " 1E+7 "},
      {real_bits(0xC9F2C9CD04674EDF, 36), " 1E+30 "},      // 1e30
      {real_bits(0x8F596B3002C1A5E2, 934), " 1.5E+300 "},  // 1.5e300
      // Exponent at or below 0 with more than 7 places.
      {real_bits(0x80D9594D23495B3E, -86), " 1.2E-7 "},  // 0.00000012
      {real_bits(0xA10FAFA06C1BB20D, -86), " 1.5E-7 "},  // 1.5e-7
      {real_bits(0xA2425FF75E14FC32, -163), " 1E-30 "},  // 1e-30
  };
  expect_formats(std::begin(cases), std::end(cases));
}

// The exact binary value is rounded once, half up, at the seventh digit.
TEST_F(NumberTextTest, RoundsTheExactValueHalfUp) {
  const Real tie = make_real(false, 2469135, -1);  // 1234567.5
  const FormatCase cases[] = {
      {tie, " 1234568 "},
      {make_real(false, 2469137, -1), " 1234569 "},  // 1234568.5
      // One unit of the last place either side of the tie.
      {next_smaller_magnitude(tie), " 1234567 "},
      {next_larger_magnitude(tie), " 1234568 "},
      {next_smaller_magnitude(make_real(false, 2469137, -1)), " 1234568 "},
      // Integral values past 7 digits.
      {12345675, " 1.234568E+7 "},
      {12345685, " 1.234569E+7 "},
      {12345684, " 1.234568E+7 "},
      {99999994, " 9.999999E+7 "},
      {99999995, " 1E+8 "},
      {uint64_t{18446744073709551615u}, " 1.844674E+19 "},
      // Just below an eighth digit of 5, by less than half a unit of the 20th digit: a
      // 20-digit text reads 0.0100000050000..., a carry that must not round up.
      {real_bits(0xA3D70F9BD45C632D, -70), " .01 "},            // 0.010000005
      {real_bits(0xCDB047089405EC5B, -263), " 1.000002E-60 "},  // 1.0000025e-60
      // Carry out of the first digit.
      {make_real(false, 19999999, -1), " 1E+7 "},            // 9999999.5
      {real_bits(0xFFFFFF29406B2A1B, -64), " 1 "},           // 0.99999995
      {negated(real_bits(0xFFFFFF29406B2A1B, -64)), "-1 "},  // -0.99999995
      {real_bits(0xCCCCCC435C6D8B96, -67), " .1 "},          // 0.099999996
      // The binary value just above 0.1, and thirds.
      {real_bits(0xCCCCCCCCCCCCCCCD, -67), " .1 "},           // 0.1
      {real_bits(0xAAAAAAAAAAAAAAAB, -65), " .3333333 "},     // 1/3
      {real_bits(0xAAAAAAAAAAAAAAAB, -64), " .6666667 "},     // 2/3
      {real_bits(0x8F2A633943A6D728, -88), " 3.333333E-8 "},  // 0.0000001/3
  };
  expect_formats(std::begin(cases), std::end(cases));
}

TEST_F(NumberTextTest, ExtremeMagnitudes) {
  const Real largest = real_bits(0xFFFFFFFFFFFFFFFF, 16320);
  const FormatCase cases[] = {
      {make_real(false, 1, 64), " 1.844674E+19 "},
      {real_bits(0xD1BA8323FE558C61, 13224), " 1E+4000 "},  // 1e4000
      {largest, " 1.189731E+4932 "},
      {negated(largest), "-1.189731E+4932 "},
      // The smallest with a full significand, and the smallest of all.
      {make_real(false, 1, -16382), " 3.362103E-4932 "},
      {make_real(false, 1, -16445), " 3.6452E-4951 "},
      {make_real(false, 1, 127), " 1.701412E+38 "},
  };
  expect_formats(std::begin(cases), std::end(cases));
}

TEST_F(NumberTextTest, InfinityAndNanRaiseSix) {
  const Real cases[] = {infinite_real(false), infinite_real(true), undefined_real()};
  for (const Real& x : cases) {
    try {
      format_number(x);
      ADD_FAILURE() << "no error for " << ::testing::PrintToString(x);
    } catch (const RaisedError& e) {
      EXPECT_EQ(e.number, 6);
    }
    reset_error_state();
  }
}

struct ReadCase {
  std::string_view line;
  Real expected;
};

void expect_reads(const ReadCase* begin, const ReadCase* end) {
  for (const ReadCase* c = begin; c != end; ++c) {
    const Real got = read_typed_number(c->line);
    EXPECT_EQ(got, c->expected) << "line \"" << c->line << "\"";
  }
}

TEST_F(NumberTextTest, ReadsLeadingNumbersAndIgnoresTheRest) {
  const ReadCase cases[] = {
      {"", 0},
      {"abc", 0},
      {"  12 apples", 12},
      {"-3", -3},
      {"+7", 7},
      {"2.5", make_real(false, 5, -1)},
      {"1e2", 100},
      {"&H1F", 31},
      {"- 5", 0},
      {"-", 0},
      {"12.7xyz", real_bits(0xCB33333333333333, -60)},  // 12.7
  };
  expect_reads(std::begin(cases), std::end(cases));
}

TEST_F(NumberTextTest, ReadsSixteenBitForms) {
  const ReadCase cases[] = {
      {"&", 0},
      {"&H", 0},
      {"&HFFFF", -1},
      {"&hffff", -1},
      {"&H10000", 0},
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&HfF", 255},
      {"&H1G", 1},
      {"&17", 15},
      {"&O17", 15},
      {"&o17", 15},
      {"&Q17", 15},
      {"&q17", 15},
      {"&8", 0},
      {"&O8", 0},
      {"&177777", -1},
      {"&200000", 0},
      {"&B101", 5},
      {"&b1021", 2},
      {"&B", 0},
      {"&Z1", 0},
      {"  &H10", 16},
      {"&H00000001", 1},
      {"&B1111111111111111", -1},
  };
  expect_reads(std::begin(cases), std::end(cases));
}

// Values that are not dyadic are written by their bits: the nearest to the decimal shown.
TEST_F(NumberTextTest, ReadsTheDecimalFormLeniently) {
  const ReadCase cases[] = {
      {"1e", 1},
      {"1e+", 1},
      {"1.2.3", real_bits(0x999999999999999A, -63)},  // 1.2
      {"+-1", 0},
      {"1d2", 100},
      {"1D-2", real_bits(0xA3D70A3D70A3D70A, -70)},  // 0.01
      {"5e-1", make_real(false, 1, -1)},
      {"  \t\n5", 5},
      {"\r5", 0},
      {".5", make_real(false, 1, -1)},
      {"5.", 5},
      {".", 0},
      {"-.", 0},
      {"e5", 0},
      {"000123", 123},
      {"0.000123", real_bits(0x80F98FA376922D95, -76)},
      {"-0.25", make_real(true, 1, -2)},
      {"5\t6", 5},
      {"1,5", 1},
      {"0.1", real_bits(0xCCCCCCCCCCCCCCCD, -67)},
      {"1E2E3", 100},
      {"3e0004", 30000},
      {"-0", 0},
      {"1.23456789012345678", real_bits(0x9E06521462CFDB3A, -63)},
  };
  expect_reads(std::begin(cases), std::end(cases));
}

TEST_F(NumberTextTest, OnlyEighteenDigitsTakePart) {
  const ReadCase cases[] = {
      {"123456789012345678", int64_t{123456789012345678}},
      {"1234567890123456789", int64_t{1234567890123456780}},
      {"12345678901234567891", uint64_t{12345678901234567800u}},
      {"1234567890.123456789", real_bits(0x932C05A43F35BA21, -33)},      // 1234567890.12345678
      {"0.0001234567890123456789", real_bits(0x81742DF0C05BA1FA, -76)},  // 0.000123456789012345678
      {"99999999999999999999", real_bits(0xAD78EBC5AC61FFF4, 3)},        // 99999999999999999900
  };
  expect_reads(std::begin(cases), std::end(cases));
}

TEST_F(NumberTextTest, LimitsOfTheDecimalExponent) {
  const Real two_to_127 = make_real(false, 1, 127);
  const ReadCase cases[] = {
      {"1e99999", two_to_127},
      {"-1e99999", negated(two_to_127)},
      {"1e10000", two_to_127},
      {"1e-99999", 0},
      {"1e4932", two_to_127},
      {"10e4931", two_to_127},
      {"0.1e4933", two_to_127},
      {"9.99999999999999999e4931", real_bits(0xD72CB2A95C7EF6BD, 16320)},
      // Below 2^-16382 the lowest bit is worth 2^-16445: fewer bits are left.
      {"1e-4933", real_bits(0xF3A831D2DD489940, -16451)},
      {"0.1e-4932", real_bits(0xF3A831D2DD489940, -16451)},
      {"9.99999999999999999e-4934", 0},
      {"-9.9e-4934", 0},
      // Still within the range of reals, but below the limit.
      {"1e-4940", 0},
      {"123e-30", real_bits(0x9BEBC837B4682A58, -156)},
  };
  expect_reads(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace vornex
