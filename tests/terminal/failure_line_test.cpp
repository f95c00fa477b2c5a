// The line a failed run writes on standard error, at a terminal: it goes where standard
// error leads away from the screen, and never into the picture the user reads, whether the
// screen is drawn on standard output or on standard error itself.
#include <gtest/gtest.h>

#include <string>

#include "support/program_texts.h"
#include "support/pty_fixture.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

struct FailureLineAtATerminal : PtyProgramTest {
  // Runs the program through `sh -c` with `redirection`, answers the bank's prompt with a
  // missing file, and waits for the end.
  void run_missing_bank(const std::string& redirection) {
    PtyStart start;
    start.program = "/bin/sh";
    start.arguments = {"-c", "exec \"$0\" " + redirection, VORNEX_BINARY};
    start.directory = dir;
    start_pty_session(s, start);
    answer(3, 27, "nothing.txt");
    const PtyExit e = wait_exit(s);
    ASSERT_TRUE(e.ended) << screen_text(s);
    EXPECT_EQ(e.exit_status, 53);
  }
  void expect_screen_of_the_trap() {
    EXPECT_EQ(row_text(s, 3), bank_prompt + "nothing.txt");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row_text(s, 4 + i), file_not_found_texts[i]);
    for (int row = 7; row <= s.rows; ++row) EXPECT_EQ(row_text(s, row), "") << "row " << row;
    EXPECT_EQ(s.output.find("vornex: error"), std::string::npos);
    expect_terminal_given_back(s);
  }
};

TEST_F(FailureLineAtATerminal, GoesToStandardErrorLedAway) {
  run_missing_bank("2> errors.txt");
  expect_screen_of_the_trap();
  EXPECT_EQ(read_file_bytes(dir / "errors.txt"),
            "vornex: error 53: the program cannot find nothing.txt\n");
}

TEST_F(FailureLineAtATerminal, StaysOutOfAScreenDrawnOnStandardError) {
  run_missing_bank("> screen.txt");
  expect_screen_of_the_trap();
  EXPECT_EQ(read_file_bytes(dir / "screen.txt"),
            banner_row + "\n\n" + bank_prompt + "nothing.txt\n" + not_found_rows());
}

}  // namespace
}  // namespace vornex
