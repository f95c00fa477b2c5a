#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "support/child_process.h"
#include "support/pty_session.h"
#include "support/screen_emulator.h"

namespace vornex {
namespace {

// The display functions run in a child on a pseudo-terminal; the parent is the user's
// terminal, with an emulator.
struct PtyChild {
  pid_t pid = -1;
  int master = -1;
  std::string output;
  int status = 0;

  void start(int rows, int cols, const std::function<int()>& body) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    const pid_t test = getpid();
    pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      end_with_the_test(test);
      _exit(body());
    }
  }
  // Takes output until `holds` is true, the child has closed the terminal, or 5 s passed.
  bool pump_until(const std::function<bool()>& holds) {
    for (int waited = 0; waited < 5000 && !holds();) {
      pollfd in{master, POLLIN, 0};
      if (poll(&in, 1, 10) <= 0) {
        waited += 10;
        continue;
      }
      char buffer[4096];
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) return holds();
      output.append(buffer, static_cast<std::size_t>(got));
    }
    return holds();
  }
  // Takes all output and the exit status; a child that hangs is killed.
  void finish() {
    pump_until([] { return false; });
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    pid = -1;
    close(master);
    master = -1;
  }
  // A test that returned early (a failed assertion) leaves no child: killed at once, with
  // whatever it started on its terminal, and reaped.
  ~PtyChild() {
    if (pid > 0) {
      kill_session(pid);
      waitpid(pid, &status, 0);
    }
    if (master >= 0) close(master);
  }
  int exit_code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

Frame sample_frame(int rows, int cols) {
  Frame f = frame_of(rows, cols, {"Vornex \x01 test papers", "", "Number of papers? 3"});
  f.at(rows, cols).code = '#';
  f.cursor_row = 4;
  f.cursor_col = 1;
  return f;
}

// Raw mode as the keyboard needs it: keys one by one, no echo, signals kept.
int raw_mode_faults(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  int faults = 0;
  if ((t.c_lflag & ISIG) == 0) faults |= 1;
  if ((t.c_lflag & (ICANON | ECHO | IEXTEN)) != 0) faults |= 2;
  if ((t.c_iflag & (ICRNL | IXON)) != 0 || (t.c_oflag & OPOST) != 0) faults |= 4;
  if (t.c_cc[VMIN] != 0 || t.c_cc[VTIME] != 0) faults |= 8;  // reads never wait
  return faults;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

TEST(LiveDisplayTest, DrawsOnTheMainScreenAndGivesTheTerminalBack) {
  struct Case {
    int rows, cols;  // of the pseudo-terminal; 0 when it does not say
    int model_rows, model_cols;
  };
  for (const Case c : {Case{12, 50, 12, 50}, Case{0, 0, 25, 80}}) {
    PtyChild child;
    child.start(c.rows, c.cols, [&] {
      termios before{};
      tcgetattr(STDIN_FILENO, &before);
      const ScreenSize size = open_display(CellColours::own);
      if (!display_is_live()) return 10;
      if (size.rows != c.model_rows || size.cols != c.model_cols) return 11;
      if (raw_mode_faults(STDIN_FILENO) != 0) return 20 + raw_mode_faults(STDIN_FILENO);
      Frame f = sample_frame(size.rows, size.cols);
      sync_display(f);
      f.at(3, 20).code = '7';
      f.at(size.rows, size.cols).code = ' ';
      f.cursor_col = 2;
      close_display(f);
      termios after{};
      tcgetattr(STDIN_FILENO, &after);
      return same_modes(before, after) ? 0 : 12;
    });
    child.finish();
    ASSERT_EQ(child.exit_code(), 0) << c.rows << "x" << c.cols;

    Emulator e(c.model_rows, c.model_cols);
    e.feed(child.output);
    Frame expected = sample_frame(c.model_rows, c.model_cols);
    expected.at(3, 20).code = '7';
    expected.at(c.model_rows, c.model_cols).code = ' ';
    // Given back shown, below the lowest row written.
    expected.cursor_row = 4;
    expected.cursor_col = 1;
    expected.cursor_visible = true;
    expect_shows(e, expected, "at the end");
    const std::string& out = child.output;
    EXPECT_LT(out.rfind("\x1b[37;40m"), out.rfind("\x1b[0m")) << "the shell keeps grey on black";
    EXPECT_FALSE(sets_cursor_shape(out)) << "the cursor shape was never changed";
  }
}

// The shell's prompt goes to column 1 of the row below the lowest row written; only when
// that row is the last does the end scroll the screen, once.
TEST(LiveDisplayTest, TheEndLeavesTheRowBelowTheLowestWritten) {
  constexpr int rows = 8;
  constexpr int cols = 35;
  for (const int lowest : {rows - 2, rows - 1, rows}) {
    SCOPED_TRACE(lowest);
    PtyChild child;
    child.start(rows, cols, [&] {
      open_display(CellColours::own);
      Frame f = frame_of(rows, cols, {"Vornex"});
      f.at(lowest, 1).code = 'x';
      f.cursor_row = lowest;
      f.cursor_col = 2;
      sync_display(f);
      close_display(f);
      return 0;
    });
    child.finish();
    ASSERT_EQ(child.exit_code(), 0);
    Emulator e(rows, cols);
    e.feed(child.output);
    EXPECT_EQ(e.lines_scrolled_off, lowest == rows ? 1 : 0) << "the banner row was lost";
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(e.vt), &pos);
    EXPECT_EQ(pos.row + 1, lowest == rows ? rows : lowest + 1);
    EXPECT_EQ(pos.col + 1, 1);
    EXPECT_TRUE(e.cursor_visible);
  }
}

TEST(LiveDisplayTest, ResizedTerminalGetsWhatFits) {
  PtyChild child;
  child.start(25, 80, [] {
    const ScreenSize size = open_display(CellColours::own);
    Frame f = frame_of(size.rows, size.cols);
    for (Cell& cell : f.cells) cell.code = 'A';
    sync_display(f);
    winsize smaller{};
    smaller.ws_row = 10;
    smaller.ws_col = 40;
    ioctl(STDOUT_FILENO, TIOCSWINSZ, &smaller);  // SIGWINCH
    for (Cell& cell : f.cells) cell.code = 'B';
    f.cursor_row = 20;
    f.cursor_col = 70;
    sync_display(f);
    for (int r = 5; r <= f.rows; ++r) {
      for (int c = 1; c <= f.cols; ++c) f.at(r, c).code = ' ';
    }
    close_display(f);
    return 0;
  });
  child.finish();
  ASSERT_EQ(child.exit_code(), 0);
  Emulator e(25, 80);
  e.feed(child.output);
  Frame expected = frame_of(10, 40);
  for (int r = 1; r <= 4; ++r) {
    for (int c = 1; c <= 40; ++c) expected.at(r, c).code = 'B';
  }
  expected.cursor_row = 5;
  expected.cursor_col = 1;
  expected.cursor_visible = true;
  expect_shows(e, expected, "resized");
  VTermScreenCell cell{};
  vterm_screen_get_cell(e.screen, VTermPos{10, 0}, &cell);
  EXPECT_EQ(cell.chars[0], 0u) << "nothing drawn below the new size";
  vterm_screen_get_cell(e.screen, VTermPos{0, 40}, &cell);
  EXPECT_EQ(cell.chars[0], 0u) << "nothing drawn right of the new size";
}

// The program a user stops with Ctrl+Z: its process group is in the foreground and has a
// parent in the session (a shell), so the stop is not refused as for an orphaned group.
int run_under_shell(const std::function<int()>& program) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    while (tcgetpgrp(STDIN_FILENO) != getpgrp()) usleep(1000);
    _exit(program());
  }
  setpgid(pid, pid);
  tcsetpgrp(STDIN_FILENO, pid);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WUNTRACED) != pid) return 98;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (!WIFSTOPPED(status)) return 99;
    const std::string stopped = "<stopped " + std::to_string(pid) + ">";
    if (write(STDOUT_FILENO, stopped.data(), stopped.size()) < 0) return 97;
  }
}

TEST(LiveDisplayTest, CtrlZStopsWithTheTerminalGivenBackAndResumeRepaints) {
  PtyChild child;
  child.start(25, 80, [] {
    return run_under_shell([] {
      const ScreenSize size = open_display(CellColours::own);
      open_keyboard(STDIN_FILENO, true);
      Frame f = sample_frame(size.rows, size.cols);
      f.cursor_visible = true;
      sync_display(f);
      for (;;) {
        Key key;
        const KeyWait got = wait_key(key);
        if (got == KeyWait::interrupted) {
          sync_display(f);
        } else if (got == KeyWait::input_ended || key.code == 'q') {
          break;
        }
      }
      const int faults = raw_mode_faults(STDIN_FILENO);
      f.at(size.rows, size.cols).code = ' ';
      close_display(f);
      return faults;
    });
  });
  ASSERT_TRUE(child.pump_until([&] { return child.output.find("?25h") != std::string::npos; }));

  ASSERT_EQ(write(child.master, "\x1a", 1), 1);  // Ctrl+Z
  ASSERT_TRUE(
      child.pump_until([&] { return child.output.find("<stopped ") != std::string::npos; }));
  const std::size_t marker = child.output.find("<stopped ");
  ASSERT_TRUE(
      child.pump_until([&] { return child.output.find('>', marker) != std::string::npos; }));
  const pid_t program = std::atoi(child.output.c_str() + marker + 9);
  termios stopped{};
  tcgetattr(child.master, &stopped);
  EXPECT_NE(stopped.c_lflag & ICANON, 0u) << "the shell gets its line mode back";
  EXPECT_NE(stopped.c_lflag & ECHO, 0u);
  EXPECT_EQ(child.output.substr(marker - 10, 10), "\x1b[0m\x1b[?25h") << "colours and cursor";

  const std::size_t stop_end = child.output.size();
  kill(program, SIGCONT);
  ASSERT_TRUE(child.pump_until([&] {
    return child.output.find("\x1b[2J", stop_end) != std::string::npos;
  })) << "a full repaint after the resume";
  ASSERT_EQ(write(child.master, "q", 1), 1);
  child.finish();
  EXPECT_EQ(child.exit_code(), 0) << "raw mode after the resume";
  Emulator e(25, 80);
  e.feed(child.output);
  Frame expected = sample_frame(25, 80);
  expected.at(25, 80).code = ' ';
  expected.cursor_row = 4;
  expected.cursor_col = 1;
  expected.cursor_visible = true;
  expect_shows(e, expected, "after the resume");
}

// Batch mode: standard output a pipe. Nothing is written until the end, then the text.
TEST(BatchDisplayTest, SizeFromTheEnvironmentAndTextAtTheEnd) {
  struct Case {
    const char* lines;
    const char* columns;
    int rows, cols;
  };
  const Case cases[] = {
      {"10", "40", 10, 40}, {nullptr, nullptr, 25, 80}, {"10", nullptr, 25, 80},
      {"0", "40", 25, 80},  {"10x", "40", 25, 80},      {"-10", "40", 25, 80},
  };
  for (const Case& c : cases) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      const int null_input = open("/dev/null", O_RDONLY);
      dup2(null_input, STDIN_FILENO);
      c.lines ? setenv("LINES", c.lines, 1) : unsetenv("LINES");
      c.columns ? setenv("COLUMNS", c.columns, 1) : unsetenv("COLUMNS");
      const ScreenSize size = open_display(CellColours::own);
      if (display_is_live()) _exit(10);
      Frame f = frame_of(size.rows, size.cols, {"Vornex", "", "\x01 x "});
      f.at(size.rows, size.cols).code = '#';
      refresh_display(f);
      sync_display(f);
      ring_bell();
      close_display(f);
      _exit(0);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, got);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string last_row = std::string(static_cast<std::size_t>(c.cols - 1), ' ') + "#\n";
    const std::string expected =
        "Vornex\n\n\u263A x\n" + std::string(static_cast<std::size_t>(c.rows - 4), '\n') + last_row;
    EXPECT_EQ(text, expected) << (c.lines ? c.lines : "-") << " " << (c.columns ? c.columns : "-");
  }
}

}  // namespace
}  // namespace vornex
