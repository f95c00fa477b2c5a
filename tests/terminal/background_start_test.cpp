// A program started in the background of a shell (vornex &) stops at once, as editors do:
// the shell's screen stays as it was and the keys stay the shell's until the user brings
// the program to the front with fg, where it starts drawing and asking. A job that cannot
// be stopped goes on as it is, and a job resumed in the background (bg) leaves the
// terminal's modes to the shell until fg.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/program_texts.h"
#include "support/pty_fixture.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

struct BackgroundStart : PtyProgramTest {
  // An interactive bash in the terminal, at its prompt.
  void start_shell() {
    PtyStart start;
    start.program = "/bin/bash";
    start.arguments = {"--norc", "--noprofile", "-i"};
    start.directory = dir;
    start.environment = {"PS1=$ ", "PROMPT_COMMAND=", "HISTFILE=/dev/null"};
    start_pty_session(s, start);
    ASSERT_TRUE(wait_row_equals(s, 1, "$")) << screen_text(s);
  }
};

// A process's state letter from /proc: 'T' stopped, 'Z' ended and not yet reaped, ...
char state_of(pid_t pid) {
  // Read with one call: a process that ends meanwhile gives an error, not an exception.
  char text[512];
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  if (n <= 0) return 0;
  const std::string stat(text, static_cast<std::size_t>(n));
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

// A process's command name, with its line end.
std::string comm_of(pid_t pid) {
  char text[64];
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

// The program bash runs: its child of that name that has not ended.
pid_t program_of(pid_t shell) {
  std::ifstream in("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) +
                   "/children");
  for (pid_t child = -1; in >> child;) {
    const char state = state_of(child);
    if (state != 'Z' && state != 0 && comm_of(child) == "vornex\n") return child;
  }
  return -1;
}

bool is_stopped(pid_t pid) {
  return state_of(pid) == 'T';
}

TEST_F(BackgroundStart, DrawsNothingUntilBroughtToTheFront) {
  write_file_bytes(dir / "bank.txt", "A\r\n\r\nB\r\n\r\n\r\n");
  ASSERT_NO_FATAL_FAILURE(start_shell());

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

// A job that ignores SIGTTOU cannot be stopped to wait for the front: the program goes on
// in the background and draws its screen (until it reads a key, which stops it), rather
// than trying to stop itself again and again.
TEST_F(BackgroundStart, AJobThatCannotBeStoppedGoesOn) {
  ASSERT_NO_FATAL_FAILURE(start_shell());
  send_keys(s, std::string("(trap '' TTOU; exec '") + VORNEX_BINARY + "') &\r");
  ASSERT_TRUE(wait_row_equals(s, 1, banner_row)) << screen_text(s);
  send_keys(s, "fg\r");
  wait_prompt(3, 27);
  send_keys(s, "\x03");
  send_keys(s, "exit\r");
  wait_exit(s, 5000);
}

// Stopped in front (by Ctrl+Z, and by SIGSTOP from elsewhere) and resumed with bg, the
// program goes on in the background without touching the terminal's modes, which are the
// shell's: it is not stopped again (SIGTTOU) for trying to set them.
TEST_F(BackgroundStart, AJobResumedInTheBackgroundLeavesTheModesAlone) {
  write_file_bytes(dir / "bank.txt", "A\r\n\r\nB\r\n\r\n\r\n");
  ASSERT_NO_FATAL_FAILURE(start_shell());
  for (const bool by_ctrl_z : {true, false}) {
    SCOPED_TRACE(by_ctrl_z ? "Ctrl+Z" : "SIGSTOP");
    send_keys(s, std::string("'") + VORNEX_BINARY + "'\r");
    pid_t program = -1;
    ASSERT_TRUE(wait_until(s, [&] { return (program = program_of(s.pid)) > 0; })) << screen_text(s);
    // Never a signal to -1 (every process) or 0 (the test's own group).
    ASSERT_GT(program, 0);
    wait_prompt(3, 27);
    if (by_ctrl_z) {
      send_keys(s, "\x1a");
    } else {
      ::kill(program, SIGSTOP);
    }
    ASSERT_TRUE(wait_until(s, [&] { return is_stopped(program); })) << screen_text(s);
    ASSERT_TRUE(wait_until(s, [&] { return screen_text(s).find("Stopped") != std::string::npos; }))
        << screen_text(s);
    pause_keys(s, 200);
    send_keys(s, "bg\r");
    pause_keys(s, 500);
    EXPECT_FALSE(is_stopped(program)) << "stopped again after bg\n" << screen_text(s);
    // Ended from here: a break would have it give back modes it never took.
    ::kill(program, SIGKILL);
    ASSERT_TRUE(wait_until(s, [&] { return program_of(s.pid) != program; })) << screen_text(s);
  }
  send_keys(s, "exit\r");
  wait_exit(s, 5000);
}

}  // namespace
}  // namespace vornex
