// The program in a pseudo-terminal with its terminal emulator, tried on the shell and cat:
// what a program writes is what the tests read from the screen, and a test that fails an
// assertion while the program runs leaves no process behind.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "support/child_process.h"
#include "support/left_processes.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

// A shell whose child moves to a process group of its own, which a kill of the shell's
// group would miss, and then says its number.
constexpr const char* shell_with_a_grandchild =
    "perl -e 'setpgrp(0, 0); $| = 1; print qq(started $$\\n); sleep 30' & wait";

// The child and the grandchild a test left running, and whether the child was reaped.
pid_t left_child = -1;
pid_t left_grandchild = -1;

struct PtySupport : ::testing::Test {
  PtySession s;
  void TearDown() override { stop_pty_session(s); }
  void start_shell(std::string script, int rows = 25, int cols = 80) {
    PtyStart start;
    start.program = "/bin/sh";
    start.arguments = {"-c", std::move(script)};
    start.rows = rows;
    start.cols = cols;
    start_pty_session(s, start);
  }
};

TEST_F(PtySupport, ShowsRowsCellsColoursAndTheCursor) {
  start_shell(
      "stty size; printf '\\033[3;5H\\033[37;40m\\342\\230\\272x\\033[0m\\033[?25l'; read x");
  ASSERT_TRUE(wait_row_equals(s, 3, "    \u263Ax")) << screen_text(s);
  EXPECT_EQ(row_text(s, 1), "25 80");
  const PtyCell c = cell_at(s, 3, 5);
  EXPECT_EQ(c.glyph, "\u263A");
  EXPECT_EQ(c.fg, 7);
  EXPECT_EQ(c.bg, 0);
  EXPECT_EQ(cell_at(s, 3, 7).fg, -1);
  ASSERT_TRUE(wait_until(s, [&] { return !s.cursor_visible; }));
  const PtyCursor at = cursor_of(s);
  EXPECT_EQ(at.row, 3);
  EXPECT_EQ(at.col, 7);
  EXPECT_TRUE(pen_is_default(s));
  send_keys(s, "\r");
  const PtyExit e = wait_exit(s);
  EXPECT_TRUE(e.ended);
  EXPECT_EQ(e.exit_status, 0);
}

TEST_F(PtySupport, SeesTheAlternateScreenBellsAndModesLeftBehind) {
  start_shell("printf '\\033[?1049h\\a\\a'; stty raw -echo; exit 5");
  const PtyExit e = wait_exit(s);
  EXPECT_EQ(e.exit_status, 5);
  EXPECT_TRUE(s.alternate_screen_used);
  EXPECT_EQ(s.bells, 2);
  const termios after = terminal_modes(s);
  EXPECT_NE(after.c_lflag, s.modes_at_start.c_lflag);
  EXPECT_TRUE(s.modes_at_start.c_lflag & ECHO);
}

TEST_F(PtySupport, CtrlCReachesTheProgramAsSigint) {
  PtyStart start;
  start.program = "/bin/cat";
  start_pty_session(s, start);
  send_keys(s, "x\r");
  ASSERT_TRUE(wait_row_equals(s, 2, "x")) << screen_text(s);  // the echo, then cat's copy
  send_keys(s, "\x03");
  EXPECT_EQ(wait_exit(s).signal, SIGINT);
}

TEST_F(PtySupport, EmulatorAnswersCursorQueries) {
  start_shell(
      "stty raw -echo; printf '\\033[4;9H\\033[6n'; dd bs=1 count=6 2>/dev/null | od -An -c");
  ASSERT_TRUE(wait_row_contains(s, 4, "[   4   ;   9   R")) << screen_text(s);
}

// Fails an assertion while the shell and its grandchild run on the terminal.
void start_on_the_terminal_and_fail() {
  PtySession s;
  PtyStart start;
  start.program = "/bin/sh";
  start.arguments = {"-c", shell_with_a_grandchild};
  start_pty_session(s, start);
  left_child = s.pid;
  ASSERT_TRUE(wait_row_contains(s, 1, "started ")) << screen_text(s);
  left_grandchild = std::stoi(row_text(s, 1).substr(8));
  ASSERT_TRUE(false) << "left early";
}

TEST(PtySessionEnd, AFailedAssertionLeavesNoProcess) {
  EXPECT_FATAL_FAILURE(start_on_the_terminal_and_fail(), "left early");
  expect_no_process_left(left_child, left_grandchild);
}

}  // namespace
}  // namespace vornex
