// How the program ends in a real terminal: by the break key or a terminating signal, in
// the error trap, and after a whole run; and that the terminal is given back as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "support/pty_fixture.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

constexpr const char* bank_prompt = "Test Questions file name :";
constexpr int rows = 25;

struct Ending : PtyProgramTest {
  void start() {
    PtyStart start;
    start.directory = dir;
    start.rows = rows;
    start_pty_session(s, start);
    ASSERT_TRUE(wait_row_equals(s, 3, bank_prompt)) << screen_text(s);
  }
  std::vector<std::string> rows_now() const {
    std::vector<std::string> all;
    for (int row = 1; row <= rows; ++row) all.push_back(row_text(s, row));
    return all;
  }
};

struct BreakAction {
  const char* name;
  std::string key;  // typed; empty: `signal` is sent instead
  int signal;
};

const BreakAction break_actions[] = {
    {"CtrlC", "\x03", 0},
    {"CtrlBackslash", "\x1c", 0},
    {"Sigterm", "", SIGTERM},
    {"Sighup", "", SIGHUP},
};

struct BreakAtThePrompt : Ending, ::testing::WithParamInterface<BreakAction> {};

TEST_P(BreakAtThePrompt, EndsAtOnceWithNoTextAndGivesTheTerminalBack) {
  const BreakAction& b = GetParam();
  start();
  answer(3, 27, "");  // a blank answer: the same prompt again
  send_keys(s, "ab");
  ASSERT_TRUE(wait_row_equals(s, 3, std::string(bank_prompt) + "ab")) << screen_text(s);
  const std::vector<std::string> shown = rows_now();

  if (b.key.empty()) {
    send_signal(s, b.signal);
  } else {
    send_keys(s, b.key);
  }
  const PtyExit e = wait_exit(s);
  ASSERT_TRUE(e.ended);
  EXPECT_EQ(e.signal, 0);
  EXPECT_EQ(e.exit_status, 130);
  EXPECT_EQ(rows_now(), shown) << screen_text(s);
  EXPECT_EQ(s.bells, 0);
  expect_terminal_given_back(s);
}

INSTANTIATE_TEST_SUITE_P(Keys, BreakAtThePrompt, ::testing::ValuesIn(break_actions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ending, MissingBankShowsTheFileNotFoundLinesAndEndsWith53) {
  start();
  answer(3, 27, "no such bank.txt");
  const PtyExit e = wait_exit(s);
  ASSERT_TRUE(e.ended);
  EXPECT_EQ(e.exit_status, 53);
  EXPECT_EQ(row_text(s, 1), "Vornex Version 0.01");
  EXPECT_EQ(row_text(s, 3), "Test Questions file name :no such bank.txt");
  EXPECT_EQ(row_text(s, 4), "The program cannot find this file.");
  EXPECT_EQ(row_text(s, 5), "Please check that you have entered the file name correctly.");
  EXPECT_EQ(row_text(s, 6), "Program Ended.");
  for (int row = 7; row <= rows; ++row) EXPECT_EQ(row_text(s, row), "") << "row " << row;
  // The shell's prompt comes on the row after the last line.
  EXPECT_EQ(cursor_of(s).row, 7);
  EXPECT_EQ(cursor_of(s).col, 1);
  EXPECT_EQ(s.bells, 0);
  expect_terminal_given_back(s);
}

// Questions of one and two lines, each closed by a blank line.
constexpr const char* bank_text =
    "Name the largest planet.\r\n"
    "\r\n"
    "What is the boiling point of water at sea level?\r\n"
    "Give the answer in degrees Celsius.\r\n"
    "\r\n"
    "Which gas do plants take in?\r\n"
    "\r\n";

TEST_F(Ending, WholeRunShowsTheClosingLinesBeepsTwiceAndRemovesTheWorkFiles) {
  write_file_bytes(dir / "bank.txt", bank_text);
  start();
  answer(3, 27, "bank.txt");
  answer(5, 28, "2");  // "No. of questions per test? "
  answer(6, 15, "3");  // "No. of tests? "
  answer(7, 19, "papers.txt");

  // The closing text stands while the two beeps sound, with the cursor hidden.
  ASSERT_TRUE(wait_row_equals(s, 12, "Program Ended")) << screen_text(s);
  EXPECT_FALSE(s.exit.ended);
  EXPECT_FALSE(s.cursor_visible) << "cursor shown between prompts";
  EXPECT_EQ(row_text(s, 1), "Vornex Version 0.01");
  EXPECT_EQ(row_text(s, 3), "Test Questions file name :bank.txt");
  EXPECT_EQ(row_text(s, 4).rfind("Processing line:", 0), 0u) << row_text(s, 4);
  EXPECT_EQ(row_text(s, 5), "No. of questions per test? 2");
  EXPECT_EQ(row_text(s, 6), "No. of tests? 3");
  EXPECT_EQ(row_text(s, 7), "Output File Name: papers.txt");
  EXPECT_EQ(row_text(s, 8), "Generating Test Paper No. : 3     Question No.  2");
  EXPECT_EQ(row_text(s, 9), "");
  EXPECT_EQ(row_text(s, 10), "Test papers generated and saved in papers.txt");
  EXPECT_EQ(row_text(s, 11), "");
  for (int row = 13; row <= rows; ++row) EXPECT_EQ(row_text(s, row), "") << "row " << row;

  const PtyExit e = wait_exit(s);
  ASSERT_TRUE(e.ended);
  EXPECT_EQ(e.exit_status, 0);
  EXPECT_EQ(s.bells, 2);
  EXPECT_EQ(row_text(s, 12), "Program Ended");
  EXPECT_EQ(cursor_of(s).row, 13);
  EXPECT_EQ(cursor_of(s).col, 1);
  expect_terminal_given_back(s);
  EXPECT_FALSE(file_exists(dir / "KOVLAB1.DAT"));
  EXPECT_FALSE(file_exists(dir / "KOVLAB1.IDX"));
  const std::string papers = read_file_bytes(dir / "papers.txt");
  EXPECT_EQ(papers.rfind("Test Paper No.  1 \r\n\r\nQuestion No.  1 \r\n", 0), 0u);
  EXPECT_NE(papers.find("Test Paper No.  3 \r\n"), std::string::npos);
}

}  // namespace
}  // namespace vornex
