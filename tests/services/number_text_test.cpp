// The number text (format_number) and the reading of typed numbers (read_typed_number).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "services/console.h"
#include "services/errors.h"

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
    EXPECT_EQ(format_number(c->x), c->text) << "x = " << static_cast<double>(c->x);
  }
}

TEST_F(NumberTextTest, WholeNumbersAreSignDigitsAndBlank) {
  const FormatCase cases[] = {
      {0.0L, " 0 "},
      {-0.0L, " 0 "},
      {5.0L, " 5 "},
      {7.0L, " 7 "},
      {10.0L, " 10 "},
      {100.0L, " 100 "},
      {32767.0L, " 32767 "},
      {1234567.0L, " 1234567 "},
      {9999999.0L, " 9999999 "},
      {-1.0L, "-1 "},
      {-5.0L, "-5 "},
      {-32768.0L, "-32768 "},
      {-9999999.0L, "-9999999 "},
  };
  expect_formats(std::begin(cases), std::end(cases));
}

TEST_F(NumberTextTest, TheFiveForms) {
  const FormatCase cases[] = {
      // Digits, then zeros.
      {1200000.0L, " 1200000 "},
      // Point inside the digits.
      {1.5L, " 1.5 "},
      {-1.5L, "-1.5 "},
      {123.4567L, " 123.4567 "},
      {1234567.8L, " 1234568 "},
      // Point first, no zero before it.
      {0.5L, " .5 "},
      {-0.5L, "-.5 "},
      {0.05L, " .05 "},
      {0.000001L, " .000001 "},
      {0.0000012L, " .0000012 "},
      {1e-7L, " .0000001 "},
      // Exponent above 7.
      {12345678.0L, " 1.234568E+7 "},
      {-12345678.0L, "-1.234568E+7 "},
      {10000000.0L, " 1E+7 "},
      {1e30L, " 1E+30 "},
      {1.5e300L, " 1.5E+300 "},
      // Exponent at or below 0 with more than 7 places.
      {0.00000012L, " 1.2E-7 "},
      {1.5e-7L, " 1.5E-7 "},
      {1e-30L, " 1E-30 "},
  };
  expect_formats(std::begin(cases), std::end(cases));
}

// The exact binary value is rounded once, half up, at the seventh digit.
TEST_F(NumberTextTest, RoundsTheExactValueHalfUp) {
  const Real inf = std::numeric_limits<Real>::infinity();
  const FormatCase cases[] = {
      {1234567.5L, " 1234568 "},
      {1234568.5L, " 1234569 "},
      // One unit of the last place either side of the tie.
      {std::nextafter(1234567.5L, 0.0L), " 1234567 "},
      {std::nextafter(1234567.5L, inf), " 1234568 "},
      {std::nextafter(1234568.5L, 0.0L), " 1234568 "},
      // Integral values past 7 digits.
      {12345675.0L, " 1.234568E+7 "},
      {12345685.0L, " 1.234569E+7 "},
      {12345684.0L, " 1.234568E+7 "},
      {99999994.0L, " 9.999999E+7 "},
      {99999995.0L, " 1E+8 "},
      {18446744073709551615.0L, " 1.844674E+19 "},
      // Just below an eighth digit of 5, by less than half a unit of the 20th digit: a
      // 20-digit text reads 0.0100000050000..., a carry that must not round up.
      {0.010000005L, " .01 "},
      {1.0000025e-60L, " 1.000002E-60 "},
      // Carry out of the first digit.
      {9999999.5L, " 1E+7 "},
      {0.99999995L, " 1 "},
      {-0.99999995L, "-1 "},
      {0.099999996L, " .1 "},
      // The binary value just above 0.1, and thirds.
      {0.1L, " .1 "},
      {1.0L / 3.0L, " .3333333 "},
      {2.0L / 3.0L, " .6666667 "},
      {0.0000001L / 3.0L, " 3.333333E-8 "},
  };
  expect_formats(std::begin(cases), std::end(cases));
}

TEST_F(NumberTextTest, ExtremeMagnitudes) {
  const FormatCase cases[] = {
      {0x1p64L, " 1.844674E+19 "},    {1e4000L, " 1E+4000 "},
      {LDBL_MAX, " 1.189731E+4932 "}, {-LDBL_MAX, "-1.189731E+4932 "},
      {LDBL_MIN, " 3.362103E-4932 "}, {std::numeric_limits<Real>::denorm_min(), " 3.6452E-4951 "},
      {0x1p127L, " 1.701412E+38 "},
  };
  expect_formats(std::begin(cases), std::end(cases));
}

TEST_F(NumberTextTest, InfinityAndNanRaiseSix) {
  install_error_trap(+[] {});
  const Real cases[] = {std::numeric_limits<Real>::infinity(),
                        -std::numeric_limits<Real>::infinity(),
                        std::numeric_limits<Real>::quiet_NaN()};
  for (Real x : cases) {
    try {
      format_number(x);
      ADD_FAILURE() << "no error for " << static_cast<double>(x);
    } catch (const RaisedError& e) {
      EXPECT_EQ(e.number, 6);
    }
    reset_error_state();
    install_error_trap(+[] {});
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
      {"", 0.0L},    {"abc", 0.0L}, {"  12 apples", 12.0L}, {"-3", -3.0L},
      {"+7", 7.0L},  {"2.5", 2.5L}, {"1e2", 100.0L},        {"&H1F", 31.0L},
      {"- 5", 0.0L}, {"-", 0.0L},   {"12.7xyz", 12.7L},
  };
  expect_reads(std::begin(cases), std::end(cases));
}

TEST_F(NumberTextTest, ReadsSixteenBitForms) {
  const ReadCase cases[] = {
      {"&", 0.0L},
      {"&H", 0.0L},
      {"&HFFFF", -1.0L},
      {"&hffff", -1.0L},
      {"&H10000", 0.0L},
      {"&H7FFF", 32767.0L},
      {"&H8000", -32768.0L},
      {"&HfF", 255.0L},
      {"&H1G", 1.0L},
      {"&17", 15.0L},
      {"&O17", 15.0L},
      {"&o17", 15.0L},
      {"&Q17", 15.0L},
      {"&q17", 15.0L},
      {"&8", 0.0L},
      {"&O8", 0.0L},
      {"&177777", -1.0L},
      {"&200000", 0.0L},
      {"&B101", 5.0L},
      {"&b1021", 2.0L},
      {"&B", 0.0L},
      {"&Z1", 0.0L},
      {"  &H10", 16.0L},
      {"&H00000001", 1.0L},
      {"&B1111111111111111", -1.0L},
  };
  expect_reads(std::begin(cases), std::end(cases));
}

TEST_F(NumberTextTest, ReadsTheDecimalFormLeniently) {
  const ReadCase cases[] = {
      {"1e", 1.0L},       {"1e+", 1.0L},
      {"1.2.3", 1.2L},    {"+-1", 0.0L},
      {"1d2", 100.0L},    {"1D-2", 0.01L},
      {"5e-1", 0.5L},     {"  \t\n5", 5.0L},
      {"\r5", 0.0L},      {".5", 0.5L},
      {"5.", 5.0L},       {".", 0.0L},
      {"-.", 0.0L},       {"e5", 0.0L},
      {"000123", 123.0L}, {"0.000123", 0.000123L},
      {"-0.25", -0.25L},  {"5\t6", 5.0L},
      {"1,5", 1.0L},      {"0.1", 0.1L},
      {"1E2E3", 100.0L},  {"3e0004", 30000.0L},
      {"-0", 0.0L},       {"1.23456789012345678", 1.23456789012345678L},
  };
  expect_reads(std::begin(cases), std::end(cases));
}

TEST_F(NumberTextTest, OnlyEighteenDigitsTakePart) {
  const ReadCase cases[] = {
      {"123456789012345678", 123456789012345678.0L},
      {"1234567890123456789", 1234567890123456780.0L},
      {"12345678901234567891", 12345678901234567800.0L},
      {"1234567890.123456789", 1234567890.12345678L},
      {"0.0001234567890123456789", 0.000123456789012345678L},
      {"99999999999999999999", 99999999999999999900.0L},
  };
  expect_reads(std::begin(cases), std::end(cases));
}

TEST_F(NumberTextTest, LimitsOfTheDecimalExponent) {
  const ReadCase cases[] = {
      {"1e99999", 0x1p127L},
      {"-1e99999", -0x1p127L},
      {"1e10000", 0x1p127L},
      {"1e-99999", 0.0L},
      {"1e4932", 0x1p127L},
      {"10e4931", 0x1p127L},
      {"0.1e4933", 0x1p127L},
      {"9.99999999999999999e4931", 9.99999999999999999e4931L},
      {"1e-4933", 1e-4933L},
      {"0.1e-4932", 1e-4933L},
      {"9.99999999999999999e-4934", 0.0L},
      {"-9.9e-4934", 0.0L},
      // Still a long double, but below the limit.
      {"1e-4940", 0.0L},
      {"123e-30", 123e-30L},
  };
  expect_reads(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace vornex
