// Whole numbers with every digit (format_integer, print_integer, write_integer).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "services/console.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/integer_text.h"
#include "support/console_fixture.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

TEST(IntegerText, EveryDigitWithSignPositionAndBlank) {
  const struct {
    int64_t n;
    const char* text;
  } cases[] = {
      {0, " 0 "},
      {7, " 7 "},
      {-1, "-1 "},
      {32767, " 32767 "},
      {9'999'999, " 9999999 "},
      {-9'999'999, "-9999999 "},
      {10'000'000, " 10000000 "},
      {20'000'000, " 20000000 "},
      {std::numeric_limits<int32_t>::max(), " 2147483647 "},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808 "},
  };
  for (const auto& c : cases) EXPECT_EQ(format_integer(c.n), c.text) << c.n;
}

TEST(IntegerText, SameTextAsTheNumberTextUpToSevenDigits) {
  for (int64_t n : {int64_t{1}, int64_t{9}, int64_t{10}, int64_t{99}, int64_t{1000}, int64_t{65535},
                    int64_t{1'000'000}, int64_t{4'194'304}, int64_t{9'999'999}}) {
    EXPECT_EQ(format_integer(n), format_number(static_cast<Real>(n))) << n;
    EXPECT_EQ(format_integer(-n), format_number(static_cast<Real>(-n))) << -n;
  }
}

TEST(IntegerText, ACountStepByStepHasTheTextOfItsValue) {
  CountText count;
  EXPECT_EQ(count.text(), format_integer(0));
  for (int64_t n = 1; n <= 100'000; ++n) {
    count.increment();
    ASSERT_EQ(count.text(), format_integer(n));
    ASSERT_EQ(count.value(), n);
  }
}

TEST(IntegerText, ACountGainsADigitAtEveryPowerOfTen) {
  CountText count;
  for (int64_t n = 1; n <= 9'999'999; ++n) count.increment();
  EXPECT_EQ(count.text(), " 9999999 ");
  count.increment();
  EXPECT_EQ(count.text(), " 10000000 ");
  EXPECT_EQ(count.text(), format_integer(10'000'000));
}

TEST(IntegerText, ALongerCountCoversTheShorterOneWhereItStood) {
  open_test_console();
  locate(4, 20);
  print_integer(9'999'999);
  locate(4, 20);
  print_integer(20'000'000);
  EXPECT_EQ(screen_row(4), std::string(19, ' ') + " 20000000");
}

TEST(IntegerText, PrintRaisesAPendingArithmeticErrorFirst) {
  open_test_console();
  pending_arithmetic_error = 6;
  try {
    print_integer(1);
    ADD_FAILURE() << "nothing raised";
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.number, 6);
  }
  pending_arithmetic_error = 0;
  EXPECT_EQ(screen_row(1), "");
}

TEST(IntegerText, WrittenToAFileWithEveryDigit) {
  CurrentTempDir dir;
  open_test_console();
  open_append(3, "out.txt");
  write_integer(3, 12'345'678);
  close_file(3);
  release_disk_buffers();
  EXPECT_EQ(read_file_bytes("out.txt"), " 12345678 ");
}

}  // namespace
}  // namespace vornex
