// Keys typed at a terminal while standard output goes to a file (vornex > log.txt): the
// screen is drawn on standard error, the terminal, so the user sees the prompts and what is
// typed; the file gets the final screen as text, as in batch use.
#include <gtest/gtest.h>

#include <string>

#include "support/program_texts.h"
#include "support/pty_fixture.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

struct ScreenOnStandardError : PtyProgramTest {};

TEST_F(ScreenOnStandardError, ShowsWhatIsTypedAndWritesTheFinalScreenToTheFile) {
  write_file_bytes(dir / "bank.txt", "A\r\n\r\nB\r\n\r\n\r\n");
  PtyStart start;
  start.program = "/bin/sh";
  start.arguments = {"-c", "exec \"$0\" > log.txt", VORNEX_BINARY};
  start.directory = dir;
  start_pty_session(s, start);
  ASSERT_TRUE(wait_row_equals(s, 1, banner_row)) << screen_text(s);
  answer(3, 27, "bank.txt");
  answer(5, 28, "2");
  wait_prompt(6, 15);
  send_keys(s, "3");
  ASSERT_TRUE(wait_row_equals(s, 6, tests_prompt + "3")) << "typed blind\n" << screen_text(s);
  send_keys(s, "\r");
  answer(7, 19, "papers.txt");
  const PtyExit e = wait_exit(s, 10000);
  ASSERT_TRUE(e.ended) << screen_text(s);
  EXPECT_EQ(e.exit_status, 0) << screen_text(s);
  EXPECT_EQ(row_text(s, 12), "Program Ended") << screen_text(s);
  expect_terminal_given_back(s);
  EXPECT_EQ(read_file_bytes(dir / "log.txt"),
            banner_row + "\n\n" + bank_prompt + "bank.txt\nProcessing line:    4\n" +
                questions_prompt + "2\n" + tests_prompt + "3\n" + output_prompt +
                "papers.txt\nGenerating Test Paper No. : 3     Question No.  2\n"
                "\n"
                "Test papers generated and saved in papers.txt\n"
                "\n"
                "Program Ended\n");
}

}  // namespace
}  // namespace vornex
