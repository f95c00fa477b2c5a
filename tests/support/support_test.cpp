// The test helpers themselves, tried on the shell: a fault here would make every program
// test pass or fail for the wrong reason.
#include <gtest/gtest.h>

#include <csignal>

#include "support/pty_session.h"
#include "support/run_program.h"

namespace vornex {
namespace {

ProgramRun shell_run(std::string script) {
  ProgramRun run;
  run.program = "/bin/sh";
  run.arguments = {"-c", std::move(script)};
  return run;
}

TEST(RunProgram, PassesInputEnvironmentAndDirectoryAndKeepsOutputsApart) {
  ProgramRun run = shell_run("cat; echo \"$VORNEX_X\" >&2; pwd >&2; exit 7");
  run.input = std::string("line\r\n\0\xff", 8);
  run.environment = {"VORNEX_X=added"};
  run.directory = "/tmp";
  const ProgramResult r = run_program(run);
  EXPECT_EQ(r.exit_status, 7);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.output, run.input);
  EXPECT_EQ(r.errors, "added\n/tmp\n");
}

TEST(RunProgram, InputLargerThanThePipeArrivesWhole) {
  ProgramRun run = shell_run("wc -c");
  run.input = std::string(1 << 20, 'x');
  EXPECT_EQ(run_program(run).output, "1048576\n");
}

TEST(RunProgram, HasNoTerminalAndNoInheritedScreenSize) {
  setenv("LINES", "40", 1);
  ProgramRun run =
      shell_run("test -t 0 || test -t 1 && echo tty; echo \"[$LINES]\"; exec 3</dev/tty");
  const ProgramResult r = run_program(run);
  unsetenv("LINES");
  EXPECT_EQ(r.output, "[]\n");
  EXPECT_NE(r.exit_status, 0);  // opening /dev/tty fails
}

TEST(RunProgram, ReportsTheSignalAndKillsOnTimeout) {
  ProgramRun run = shell_run("kill -TERM $$");
  EXPECT_EQ(run_program(run).signal, SIGTERM);

  run = shell_run("sleep 10");
  run.timeout_ms = 200;
  const ProgramResult r = run_program(run);
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.signal, SIGKILL);
}

TEST(RunProgram, SignalAfterTheInputWasTaken) {
  RunningProgram child;
  start_program(child, shell_run("trap 'echo got; exit 3' USR1; read x; echo \"$x\"; "
                                 "while :; do sleep 0.01; done"));
  write_input(child, "hello\n");
  ASSERT_TRUE(wait_input_taken(child));
  ASSERT_TRUE(wait_output_contains(child, "hello\n"));
  send_signal(child, SIGUSR1);
  const ProgramResult r = finish_program(child);
  EXPECT_EQ(r.output, "hello\ngot\n");
  EXPECT_EQ(r.exit_status, 3);
}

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

}  // namespace
}  // namespace vornex
