// The helper that runs a program in batch mode, tried on the shell: a fault here would make
// every whole-run test pass or fail for the wrong reason. A test that fails an assertion
// while its child runs leaves no process behind.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "support/child_process.h"
#include "support/left_processes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

ProgramRun shell_run(std::string script) {
  ProgramRun run;
  run.program = "/bin/sh";
  run.arguments = {"-c", std::move(script)};
  return run;
}

// A shell whose child moves to a process group of its own, which a kill of the shell's
// group would miss, and then says its number.
constexpr const char* shell_with_a_grandchild =
    "perl -e 'setpgrp(0, 0); $| = 1; print qq(started $$\\n); sleep 30' & wait";

// The child and the grandchild a test left running, and whether the child was reaped.
pid_t left_child = -1;
pid_t left_grandchild = -1;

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

TEST(RunProgram, StartsWithTheSignalsItIsToldToIgnore) {
  ProgramRun run = shell_run("grep -E '^Sig(Ign|Blk)' /proc/self/status");
  run.ignored_signals = {SIGHUP, SIGQUIT};
  // Bits 1 and 3 (SIGHUP, SIGQUIT) of the ignored set; none blocked.
  EXPECT_EQ(run_program(run).output, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000005\n");
}

// Fails an assertion while the child and its grandchild run, as a test would.
void start_and_fail() {
  RunningProgram child;
  start_program(child, shell_run(shell_with_a_grandchild));
  left_child = child.pid;
  ASSERT_TRUE(wait_output_contains(child, "\n"));
  left_grandchild = std::stoi(child.result.output.substr(child.result.output.find(' ') + 1));
  ASSERT_TRUE(false) << "left early";
}

TEST(RunProgram, AFailedAssertionLeavesNoProcess) {
  EXPECT_FATAL_FAILURE(start_and_fail(), "left early");
  expect_no_process_left(left_child, left_grandchild);
}

}  // namespace
}  // namespace vornex
