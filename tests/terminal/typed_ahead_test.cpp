// Keys typed before the program has set its keyboard mode: the terminal's line discipline
// has turned each Enter into a line feed, and the program takes it as Enter all the same.
// Ctrl+J, which sends a line feed in raw mode too, is Enter as well.
#include <gtest/gtest.h>

#include <string>

#include "support/program_texts.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

constexpr int rows = 25;

constexpr const char* bank_text =
    "Name the largest planet.\r\n"
    "\r\n"
    "Which gas do plants take in?\r\n"
    "\r\n"
    "What is the boiling point of water at sea level?\r\n"
    "\r\n";

struct TypedAhead : ::testing::Test {
  std::filesystem::path dir = make_temp_dir();
  PtySession s;

  void TearDown() override {
    stop_pty_session(s);
    remove_temp_dir(dir);
  }
  void expect_whole_run() {
    const PtyExit e = wait_exit(s, 10000);
    ASSERT_TRUE(e.ended) << screen_text(s);
    EXPECT_EQ(e.exit_status, 0) << screen_text(s);
    EXPECT_EQ(row_text(s, 3), bank_prompt + "bank.txt");
    EXPECT_EQ(row_text(s, 5), questions_prompt + "2");
    EXPECT_EQ(row_text(s, 6), tests_prompt + "3");
    EXPECT_EQ(row_text(s, 7), output_prompt + "papers.txt");
    EXPECT_EQ(row_text(s, 12), "Program Ended");
    expect_terminal_given_back(s);
    const std::string papers = read_file_bytes(dir / "papers.txt");
    EXPECT_NE(papers.find("Test Paper No.  3 \r\n"), std::string::npos) << papers;
  }
};

TEST_F(TypedAhead, AnswersTypedInLineModeBeforeTheStartMakeAWholeRun) {
  write_file_bytes(dir / "bank.txt", bank_text);
  PtyStart start;
  start.directory = dir;
  start.rows = rows;
  // Enter as a person presses it (CR); the line discipline hands it on as LF.
  start.typed_before = "bank.txt\r2\r3\rpapers.txt\r";
  start_pty_session(s, start);
  expect_whole_run();
}

TEST_F(TypedAhead, CtrlJIsEnterInRawMode) {
  write_file_bytes(dir / "bank.txt", bank_text);
  PtyStart start;
  start.directory = dir;
  start.rows = rows;
  start_pty_session(s, start);
  const auto answer = [&](int row, int col, const std::string& text) {
    ASSERT_TRUE(wait_until(s, [&] {
      const PtyCursor c = cursor_of(s);
      return c.row == row && c.col == col && c.visible;
    })) << screen_text(s);
    send_keys(s, text + "\n");
  };
  answer(3, 27, "bank.txt");
  answer(5, 28, "2");
  answer(6, 15, "3");
  answer(7, 19, "papers.txt");
  expect_whole_run();
}

}  // namespace
}  // namespace vornex
