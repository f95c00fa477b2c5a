// The dialog's refusals and odd answers.
#include "papers/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "services/console.h"
#include "services/errors.h"
#include "support/console_fixture.h"
#include "support/program_texts.h"

namespace vornex {
namespace {

void type_lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r";
  type_keys(bytes);
}

struct DialogCase {
  const char* name;
  int32_t question_total;
  std::vector<std::string> answers;  // to the three prompts, refused ones included
  int16_t questions_per_test;
  int16_t test_count;
  std::string output_name;
  int16_t pending;  // arithmetic error left pending
  std::string row5;
};

class DialogTest : public ::testing::TestWithParam<DialogCase> {
 protected:
  void SetUp() override { open_test_console(); }
};

TEST_P(DialogTest, AcceptsOnlyWhatFits) {
  const DialogCase& c = GetParam();
  type_lines(c.answers);
  const RunParameters p = ask_run_parameters(c.question_total);
  EXPECT_EQ(p.questions_per_test, c.questions_per_test);
  EXPECT_EQ(p.test_count, c.test_count);
  EXPECT_EQ(p.output_name, c.output_name);
  EXPECT_EQ(pending_arithmetic_error, c.pending);
  EXPECT_EQ(screen_row(5), c.row5);
  EXPECT_EQ(screen().frame.cursor_row, 8);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogTest,
    ::testing::Values(
        DialogCase{"nothing_letters_zero_too_many_refused",
                   10,
                   {"", "abc", "0", "11", "0.4", "10", "1", "out.txt"},
                   10,
                   1,
                   "out.txt",
                   0,
                   questions_prompt + "104"},
        DialogCase{"two_and_a_half_rounds_to_two",
                   10,
                   {"2.5", "1", "o"},
                   2,
                   1,
                   "o",
                   0,
                   questions_prompt + "2.5"},
        DialogCase{
            "negative_is_accepted", 10, {"-3", "2", "o"}, -3, 2, "o", 0, questions_prompt + "-3"},
        DialogCase{"empty_bank_takes_only_negative",
                   0,
                   {"1", "0", "-1", "1", "o"},
                   -1,
                   1,
                   "o",
                   0,
                   questions_prompt + "-1"},
        DialogCase{"too_big_for_16_bits_stays_pending",
                   10,
                   {"40000", "3", "1", "o"},
                   3,
                   1,
                   "o",
                   6,
                   questions_prompt + "30000"},
        DialogCase{"test_count_must_be_positive",
                   10,
                   {"1", "-1", "0", "x", "4", "o"},
                   1,
                   4,
                   "o",
                   0,
                   questions_prompt + "1"},
        DialogCase{"blank_name_refused_leading_blanks_kept",
                   10,
                   {"1", "1", "", "   ", "  out.txt "},
                   1,
                   1,
                   "  out.txt ",
                   0,
                   questions_prompt + "1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornex
