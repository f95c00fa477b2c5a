// A program started in the background of a shell (vornex &) stops at once, as editors do:
// the shell's screen stays as it was and the keys stay the shell's until the user brings
// the program to the front with fg, where it starts drawing and asking.
#include <gtest/gtest.h>

#include <string>

#include "support/program_texts.h"
#include "support/pty_fixture.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

struct BackgroundStart : PtyProgramTest {};

TEST_F(BackgroundStart, DrawsNothingUntilBroughtToTheFront) {
  write_file_bytes(dir / "bank.txt", "A\r\n\r\nB\r\n\r\n\r\n");
  PtyStart start;
  start.program = "/bin/bash";
  start.arguments = {"--norc", "--noprofile", "-i"};
  start.directory = dir;
  start.environment = {"PS1=$ ", "PROMPT_COMMAND=", "HISTFILE=/dev/null"};
  start_pty_session(s, start);
  ASSERT_TRUE(wait_row_equals(s, 1, "$")) << screen_text(s);

  send_keys(s, std::string("'") + VORNEX_BINARY + "' &\r");
  // The job stops at once, and the keys stay the shell's. Whether bash tells of the stop
  // before its next prompt or only when asked depends on which comes first, so the test
  // asks with jobs until the shell says so, then waits for its prompt.
  bool stopped = false;
  for (int ask = 0; ask < 5 && !stopped; ++ask) {
    pause_keys(s, 200);
    send_keys(s, "jobs\r");
    stopped = wait_until(
        s, [&] { return screen_text(s).find("Stopped") != std::string::npos; }, 1000);
  }
  ASSERT_TRUE(stopped) << screen_text(s);
  ASSERT_TRUE(wait_until(s, [&] {
    int last = s.rows;
    while (last > 1 && row_text(s, last).empty()) --last;
    return row_text(s, last) == "$";
  })) << screen_text(s);
  EXPECT_EQ(row_text(s, 1), std::string("$ '") + VORNEX_BINARY + "' &");
  EXPECT_EQ(s.output.find("\x1b[2J"), std::string::npos) << "the screen was cleared";

  // In front, the program clears the screen and asks, as when started there.
  send_keys(s, "fg\r");
  ASSERT_TRUE(wait_row_equals(s, 1, banner_row)) << screen_text(s);
  answer(3, 27, "bank.txt");
  answer(5, 28, "1");
  answer(6, 15, "1");
  answer(7, 19, "papers.txt");
  ASSERT_TRUE(wait_until(
      s, [&] { return screen_text(s).find("Program Ended") != std::string::npos; }, 10000))
      << screen_text(s);
  EXPECT_EQ(row_text(s, 3), bank_prompt + "bank.txt");
  EXPECT_TRUE(file_exists(dir / "papers.txt"));
  send_keys(s, "exit\r");
  wait_exit(s, 5000);
}

}  // namespace
}  // namespace vornex
