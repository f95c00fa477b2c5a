// Answers given as options in a terminal: each shows at its prompt as if typed, the prompts
// not given wait for keys as usual, and a refused one leaves the screen drawn with the
// refusal's line below it and the terminal given back.
#include <gtest/gtest.h>

#include <string>

#include "support/program_texts.h"
#include "support/pty_fixture.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

struct GivenAnswersOnScreen : PtyProgramTest {
  void start_with(std::vector<std::string> arguments) {
    write_file_bytes(dir / "bank.txt", "A\r\n\r\nB\r\n\r\n\r\n");
    PtyStart start;
    start.arguments = std::move(arguments);
    start.directory = dir;
    start_pty_session(s, start);
  }
};

TEST_F(GivenAnswersOnScreen, GivenAnswersShowInPlaceAndTheRestAreAsked) {
  start_with({"-b", "bank.txt", "-n", "3"});
  answer(5, 28, "2");
  answer(7, 19, "papers.txt");
  const PtyExit e = wait_exit(s, 10000);
  ASSERT_TRUE(e.ended) << screen_text(s);
  EXPECT_EQ(e.exit_status, 0) << screen_text(s);
  EXPECT_EQ(row_text(s, 3), bank_prompt + "bank.txt");
  EXPECT_EQ(row_text(s, 5), questions_prompt + "2");
  EXPECT_EQ(row_text(s, 6), tests_prompt + "3");
  EXPECT_EQ(row_text(s, 7), output_prompt + "papers.txt");
  EXPECT_EQ(row_text(s, 12), "Program Ended");
  expect_terminal_given_back(s);
}

TEST_F(GivenAnswersOnScreen, ARefusedAnswerIsToldBelowTheScreen) {
  start_with({"-b", "bank.txt", "-q", "3"});
  const PtyExit e = wait_exit(s, 10000);
  ASSERT_TRUE(e.ended) << screen_text(s);
  EXPECT_EQ(e.exit_status, 65);
  EXPECT_EQ(row_text(s, 5), questions_prompt + "3") << screen_text(s);
  EXPECT_EQ(row_text(s, 6), "vornex: --questions 3: the bank has 2 questions") << screen_text(s);
  expect_terminal_given_back(s);
  EXPECT_FALSE(file_exists(dir / "KOVLAB1.DAT"));
  EXPECT_FALSE(file_exists(dir / "KOVLAB1.IDX"));
}

}  // namespace
}  // namespace vornex
