// How a raised error is routed at the top: to the trap, or to the one-line report, and
// how the program then ends.
#include "driver/error_trap.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "services/beep.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/program_end.h"
#include "support/console_fixture.h"
#include "support/program_texts.h"

namespace vornex {
namespace {

// Raises errors inside run_under_error_trap and observes which way they go. status_of turns the
// ProgramEnded exception into a plain exit status, counting_trap records its calls in these two
// globals, and the screen rows show whether a report was printed. The globals and the error state
// outlive a test, so SetUp resets them before each one.
int trap_calls = 0;
int16_t number_seen_by_trap = 0;

void counting_trap() {
  ++trap_calls;
  number_seen_by_trap = error_number();
  end_program(error_number());
}

class ErrorTrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_error_state();
    // Takes away the trap an earlier test installed, so a test without one of its own starts with
    // none.
    install_error_trap(nullptr);
    open_console(25, 80);
    trap_calls = 0;
    number_seen_by_trap = 0;
  }
};

// Runs `body` under the trap; returns the exit status it ended with.
int status_of(void (*body)()) {
  // A body is a plain function pointer, so the lambdas passed in cannot capture anything.
  try {
    run_under_error_trap(body);
  } catch (const ProgramEnded& end) {
    return end.status;
  }
  // Reached only when the body ends without ProgramEnded; -1 differs from every status the tests
  // expect.
  return -1;
}

TEST_F(ErrorTrapTest, RaisedErrorReachesTheTrapWithItsNumber) {
  install_error_trap(counting_trap);
  EXPECT_EQ(status_of([] { raise_error(53); }), 53);
  EXPECT_EQ(trap_calls, 1);
  EXPECT_EQ(number_seen_by_trap, 53);
}

TEST_F(ErrorTrapTest, PendingArithmeticErrorReplacesTheRaisedNumber) {
  install_error_trap(counting_trap);
  // The pending 6 wins over the raised 76, both as the exit status and as the number the trap
  // sees, and is used up by it.
  pending_arithmetic_error = 6;
  EXPECT_EQ(status_of([] { raise_error(76); }), 6);
  EXPECT_EQ(number_seen_by_trap, 6);
  EXPECT_EQ(pending_arithmetic_error, 0);
}

TEST_F(ErrorTrapTest, InstallingTheTrapResetsTheErrorNumber) {
  install_error_trap(counting_trap);
  status_of([] { raise_error(61); });
  install_error_trap(counting_trap);
  EXPECT_EQ(error_number(), 0);
}

struct UnhandledCase {
  const char* name;
  ErrorTrap trap;  // nullptr: none installed
  void (*body)();
  int status;
};

class UnhandledErrorTest : public ErrorTrapTest,
                           public ::testing::WithParamInterface<UnhandledCase> {};

TEST_P(UnhandledErrorTest, GivesTheOneLineReport) {
  const UnhandledCase& c = GetParam();
  if (c.trap != nullptr) install_error_trap(c.trap);
  // The text goes on row 3 and end_line moves to row 4. The report first ends that line, so it
  // appears on row 5.
  locate(3, 1);
  print_text(bank_prompt + "COM1:");
  end_line();
  EXPECT_EQ(status_of(c.body), c.status);
  // Holds for 244 and 241 although counting_trap is installed: these numbers go past the trap.
  EXPECT_EQ(trap_calls, 0);
  // The report's own line end leaves row 4 empty.
  EXPECT_EQ(screen_row(4), "");
  const std::string report = screen_row(5);
  const std::string expected = "Error " + std::to_string(c.status) + " at pgm-ctr: ";
  EXPECT_EQ(report.substr(0, expected.size()), expected) << report;
  // Something must follow the prefix, but its text is left open.
  EXPECT_GT(report.size(), expected.size());
}

// Raises a second error while the first is being handled. The count of 1 in the test shows that
// the trap is not entered again for it.
void trap_that_fails() {
  ++trap_calls;
  raise_error(5);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, UnhandledErrorTest,
    ::testing::Values(UnhandledCase{"fatal_244", counting_trap, [] { raise_error(244); }, 244},
                      UnhandledCase{"fatal_241", counting_trap, [] { raise_error(241); }, 241},
                      UnhandledCase{"no_trap", nullptr, [] { raise_error(61); }, 61}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ErrorTrapTest, ErrorInsideTheTrapGivesTheReport) {
  install_error_trap(trap_that_fails);
  locate(2, 1);
  EXPECT_EQ(status_of([] { raise_error(61); }), 5);
  EXPECT_EQ(trap_calls, 1);
  // The prefix is exactly 20 characters long. Nothing was printed on row 2, yet the report still
  // ends that line first and so lands on row 3.
  EXPECT_EQ(screen_row(3).substr(0, 20), "Error 5 at pgm-ctr: ");
}

TEST_F(ErrorTrapTest, RunningOutOfMemoryIsError7) {
  install_error_trap(counting_trap);
  EXPECT_EQ(status_of([] { throw std::bad_alloc(); }), 7);
}

TEST_F(ErrorTrapTest, BeepWithANegativeCountIsError5) {
  install_error_trap(counting_trap);
  EXPECT_EQ(status_of([] { beep(-1); }), 5);
  // Called outside status_of, so an error raised here would escape and fail the test.
  beep(0);
  beep(2);  // no terminal: no tone and no wait
}

}  // namespace
}  // namespace vornex
