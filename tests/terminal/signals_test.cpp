// Signals in a real terminal: a break by signal at a prompt, in the middle of indexing and
// in the middle of writing papers ends the program at its next check point with status 130,
// the terminal given back and every file holding exactly what was written before; Ctrl+Z
// gives the terminal to the shell and the resume draws the screen again; a terminal that
// goes away ends the program at once, without spinning.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/held_fifo.h"
#include "support/program_texts.h"
#include "support/pty_fixture.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

// ---- A job-control shell, so that Ctrl+Z can stop the program at all ----------------------
//
// The pseudo-terminal's child leads its own session; a process group whose members have no
// parent in another group of that session is orphaned, and the kernel drops Ctrl+Z for it.
// This test program, started with job_shell_variable set, is instead a tiny shell: it stays
// the session leader, runs the program in a process group of its own in the foreground,
// takes the terminal back when the program stops, and on the line "fg" gives it back and
// continues the program. It ends with the program's status. With job_shell_background set
// it starts the program in the background, as "vornex &" does, and brings it to the front
// on the first line "fg".

constexpr const char* job_shell_variable = "VORNEX_TEST_JOB_SHELL";
constexpr const char* job_shell_background = "VORNEX_TEST_JOB_SHELL_BACKGROUND";

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// Reads one line from the terminal (in its line mode).
std::string read_line() {
  std::string line;
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

int run_job_shell(const char* program) {
  for (int s : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT, SIGHUP}) signal(s, SIG_IGN);
  const bool background = std::getenv(job_shell_background) != nullptr;
  unsetenv(job_shell_variable);
  unsetenv(job_shell_background);
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    if (!background) tcsetpgrp(STDIN_FILENO, getpid());
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(child, child);
  if (background) {
    while (read_line() != "fg") {
    }
    tcsetpgrp(STDIN_FILENO, child);
    kill(-child, SIGCONT);
  } else {
    tcsetpgrp(STDIN_FILENO, child);
  }
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WUNTRACED) < 0) return 125;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    // Stopped: the screen is the shell's now, as after Ctrl+Z at a real shell.
    tcsetpgrp(STDIN_FILENO, getpgrp());
    write_all(STDOUT_FILENO, "\x1b[H\x1b[2J[stopped]\r\n$ ");
    read_line();
    tcsetpgrp(STDIN_FILENO, child);
    kill(-child, SIGCONT);
  }
}

[[maybe_unused]] const int job_shell_check = [] {
  if (const char* program = std::getenv(job_shell_variable)) _exit(run_job_shell(program));
  return 0;
}();

// ---- Banks whose every line says where it belongs -----------------------------------------

// Question q has 1 + q % 3 lines, "question 000123 line 2 of 3", and a blank line after it.
struct Bank {
  std::vector<std::string> lines;  // blank lines included
  std::string text;                // the lines, each ended by CR LF
};

std::string bank_line(int question, int line, int count) {
  char text[64];
  std::snprintf(text, sizeof text, "question %06d line %d of %d", question, line, count);
  return text;
}

Bank make_bank_of(int questions) {
  Bank bank;
  for (int q = 1; q <= questions; ++q) {
    const int count = 1 + q % 3;
    for (int i = 1; i <= count; ++i) bank.lines.push_back(bank_line(q, i, count));
    bank.lines.emplace_back();
  }
  for (const std::string& line : bank.lines) bank.text += line + "\r\n";
  return bank;
}

std::string padded(const std::string& line) {
  std::string record = line;
  record.resize(80, ' ');
  return record;
}

void append_int32(std::string& to, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int shift = 0; shift < 32; shift += 8) to += static_cast<char>((u >> shift) & 0xFF);
}

// The work files after the indexer has read the bank's first `lines_read` lines: every
// line that is not blank as a record, and an index record for every question whose
// closing blank line was read.
struct WorkFiles {
  std::string data;
  std::string index;
};

WorkFiles work_files_after(const Bank& bank, size_t lines_read) {
  WorkFiles w;
  int32_t next = 1;
  int32_t first = 1;
  for (size_t i = 0; i < lines_read && i < bank.lines.size(); ++i) {
    if (!bank.lines[i].empty()) {
      w.data += padded(bank.lines[i]);
      ++next;
      continue;
    }
    append_int32(w.index, first);
    append_int32(w.index, next - 1);
    first = next;
  }
  return w;
}

// ---- Papers as written so far --------------------------------------------------------------

struct PapersFound {
  int papers = 0;             // headers found
  int questions_in_last = 0;  // whole questions after the last header
  std::string fault;          // empty when the text is well formed
};

// Reads `text` as papers 1, 2, ... of `per_paper` distinct whole bank questions each, cut
// only between a header and a question or between two questions.
PapersFound read_papers(std::string_view text, int per_paper) {
  PapersFound found;
  size_t at = 0;
  const auto take = [&](const std::string& expected) {
    if (text.substr(at, expected.size()) != expected) return false;
    at += expected.size();
    return true;
  };
  const auto fail = [&](const std::string& what) {
    found.fault = what + " at byte " + std::to_string(at);
    return found;
  };
  while (at < text.size()) {
    ++found.papers;
    found.questions_in_last = 0;
    if (!take("Test Paper No.  " + std::to_string(found.papers) + " \r\n\r\n"))
      return fail("no header of paper " + std::to_string(found.papers));
    std::set<int> drawn;
    for (int position = 1; position <= per_paper && at < text.size(); ++position) {
      if (!take("Question No.  " + std::to_string(position) + " \r\n"))
        return fail("no label of question " + std::to_string(position));
      int q = 0;
      int count = 0;
      int first_line = 0;
      if (std::sscanf(std::string(text.substr(at, 80)).c_str(), "question %06d line %d of %d", &q,
                      &first_line, &count) != 3 ||
          first_line != 1)
        return fail("no first line of a question");
      for (int i = 1; i <= count; ++i) {
        if (!take(padded(bank_line(q, i, count)) + "\r\n")) return fail("a question cut short");
      }
      if (!take("\r\n\r\n")) return fail("no blank lines after a question");
      if (!drawn.insert(q).second) return fail("question " + std::to_string(q) + " twice");
      ++found.questions_in_last;
    }
  }
  return found;
}

// ---- The fixture ---------------------------------------------------------------------------

constexpr int rows = 25;
const std::string earlier_papers =
    "Test Paper No.  1 \r\n\r\nQuestion No.  1 \r\nfrom last week\r\n";

struct SignalCase {
  const char* name;
  int signal;       // sent to the program; 0: `key` is typed instead
  std::string key;  // the terminal's interrupt key
};

const SignalCase break_signals[] = {
    {"Sigint", SIGINT, ""},
    {"Sigterm", SIGTERM, ""},
    {"Sighup", SIGHUP, ""},
    // A CPU time limit reached (RLIMIT_CPU's soft limit) ends the run as a break does.
    {"Sigxcpu", SIGXCPU, ""},
    {"CtrlC", 0, "\x03"},
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

struct Signals : PtyProgramTest {
  void start(bool under_job_shell = false, bool in_background = false) {
    PtyStart start;
    start.directory = dir;
    start.rows = rows;
    if (under_job_shell) {
      start.program = std::filesystem::read_symlink("/proc/self/exe").string();
      start.environment = {std::string(job_shell_variable) + "=" + VORNEX_BINARY};
      if (in_background) start.environment.push_back(std::string(job_shell_background) + "=1");
    }
    start_pty_session(s, start);
    // In the background the program stops before it draws (background_start_test.cpp).
    if (in_background) return;
    ASSERT_TRUE(wait_row_equals(s, 3, bank_prompt)) << screen_text(s);
  }
  void deliver(const SignalCase& c) {
    if (c.signal != 0) {
      send_signal(s, c.signal);
    } else {
      send_keys(s, c.key);
    }
  }
  void expect_break_end() {
    const PtyExit e = wait_exit(s);
    ASSERT_TRUE(e.ended) << "still running\n" << screen_text(s);
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.exit_status, 130);
  }
  void expect_work_files(const WorkFiles& w) {
    EXPECT_TRUE(read_file_bytes(dir / "KOVLAB1.DAT") == w.data) << "work data file";
    EXPECT_TRUE(read_file_bytes(dir / "KOVLAB1.IDX") == w.index) << "work index file";
  }
  // The number that row `row` shows from column `col` on.
  int number_at(int row, int col) {
    const std::string text = row_text(s, row);
    return text.size() < static_cast<size_t>(col) ? -1 : std::atoi(text.c_str() + col - 1);
  }
};

struct BreakBySignal : Signals, ::testing::WithParamInterface<SignalCase> {};

TEST_P(BreakBySignal, AtThePromptLeavesTheFilesAsTheyWere) {
  const Bank bank = make_bank_of(5);
  write_file_bytes(dir / "bank.txt", bank.text);
  write_file_bytes(dir / "papers.txt", earlier_papers);
  start();
  answer(3, 27, "bank.txt");
  answer(5, 28, "2");
  answer(6, 15, "1");
  wait_prompt(7, 19);
  send_keys(s, "pap");
  wait_prompt(7, 22);
  deliver(GetParam());
  expect_break_end();
  EXPECT_EQ(row_text(s, 7), output_prompt + "pap");
  EXPECT_EQ(row_text(s, 8), "");
  expect_terminal_given_back(s);
  expect_work_files(work_files_after(bank, bank.lines.size()));
  EXPECT_EQ(read_file_bytes(dir / "papers.txt"), earlier_papers);
}

TEST_P(BreakBySignal, InTheMiddleOfIndexingKeepsWholeRecordsOfTheLinesRead) {
  // The bank comes through a FIFO that the test holds open with only its first lines
  // written, so the run is still indexing when the break comes, however fast the machine
  // or slow the test: it has taken those lines and waits for more.
  const Bank bank = make_bank_of(5000);  // 20,000 lines
  // Whole lines, within what a pipe holds unread.
  HeldFifo held_bank(dir / "bank.txt", bank.text.substr(0, bank.text.rfind("\r\n", 60000) + 2));
  start();
  answer(3, 27, "bank.txt");
  ASSERT_TRUE(wait_until(s, [&] { return number_at(4, 20) >= 1; })) << screen_text(s);
  deliver(GetParam());
  expect_break_end();
  held_bank.close();
  expect_terminal_given_back(s);
  // The last count shown is the last line taken: it and every line before it are in.
  const int lines_read = number_at(4, 20);
  ASSERT_LT(lines_read, static_cast<int>(bank.lines.size())) << "indexing ended before the break";
  EXPECT_EQ(row_text(s, 5), "");
  expect_work_files(work_files_after(bank, static_cast<size_t>(lines_read)));
}

TEST_P(BreakBySignal, InTheMiddleOfThePapersKeepsWholeQuestions) {
  const Bank bank = make_bank_of(2000);
  constexpr int per_paper = 2000;
  write_file_bytes(dir / "bank.txt", bank.text);
  write_file_bytes(dir / "papers.txt", earlier_papers);
  start();
  answer(3, 27, "bank.txt");
  answer(5, 28, std::to_string(per_paper));
  answer(6, 15, "100");
  answer(7, 19, "papers.txt");
  ASSERT_TRUE(wait_until(
      s, [&] { return number_at(8, 28) >= 2; }, 10000))
      << screen_text(s);
  deliver(GetParam());
  expect_break_end();
  expect_terminal_given_back(s);
  expect_work_files(work_files_after(bank, bank.lines.size()));

  // Row 8: "Generating Test Paper No. : P     Question No.  Q".
  const int paper = number_at(8, 28);
  const int question = number_at(8, 48);
  ASSERT_LT(paper, 100) << "the papers were done before the break";
  const std::string papers = read_file_bytes(dir / "papers.txt");
  ASSERT_EQ(papers.substr(0, earlier_papers.size()), earlier_papers);
  const PapersFound found =
      read_papers(std::string_view(papers).substr(earlier_papers.size()), per_paper);
  ASSERT_EQ(found.fault, "");
  EXPECT_EQ(found.papers, paper);
  // A new paper's header may be out while row 8 still shows the last question before it.
  if (found.questions_in_last == 0) {
    EXPECT_EQ(question, per_paper);
  } else {
    EXPECT_EQ(found.questions_in_last, question);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, BreakBySignal, ::testing::ValuesIn(break_signals),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl+C in the same burst as other keys: the line discipline drops the keys it flushes
// along with the interrupt, and the break must come through whatever the program was doing
// when the burst came: waiting at the prompt, or busy indexing right after Enter.
TEST_F(Signals, CtrlCInOneBurstWithOtherKeysAlwaysEndsTheRun) {
  write_file_bytes(dir / "bank.txt", make_bank_of(20000).text);
  constexpr int runs = 20;
  for (const std::string burst : {"12\x03", "bank.txt\r12\x03"}) {
    for (int run = 1; run <= runs; ++run) {
      SCOPED_TRACE("burst " + ::testing::PrintToString(burst) + ", run " + std::to_string(run));
      PtySession one;
      PtyStart start;
      start.directory = dir;
      start.rows = rows;
      start_pty_session(one, start);
      const bool waiting = wait_until(one, [&] {
        const PtyCursor c = cursor_of(one);
        return c.row == 3 && c.col == 27 && c.visible;
      });
      ASSERT_TRUE(waiting) << screen_text(one);
      send_keys(one, burst);
      const PtyExit e = wait_exit(one);
      EXPECT_TRUE(e.ended) << "still running: the break was lost\n" << screen_text(one);
      EXPECT_EQ(e.exit_status, 130);
      expect_terminal_given_back(one);
      stop_pty_session(one);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The pid of the program that the job shell runs.
pid_t child_of(pid_t shell) {
  const std::string path =
      "/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children";
  std::ifstream in(path);
  pid_t child = -1;
  in >> child;
  return child;
}

bool is_stopped(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

TEST_F(Signals, CtrlZGivesTheTerminalBackAndTheResumeRepaints) {
  write_file_bytes(dir / "abc", make_bank_of(3).text);
  start(true);
  wait_prompt(3, 27);
  send_keys(s, "ab");
  wait_prompt(3, 29);
  const pid_t program = child_of(s.pid);
  ASSERT_GT(program, 0);

  send_keys(s, "\x1a");
  ASSERT_TRUE(wait_row_equals(s, 1, "[stopped]")) << screen_text(s);
  EXPECT_TRUE(is_stopped(program));
  expect_terminal_given_back(s);

  send_keys(s, "fg\r");
  ASSERT_TRUE(wait_row_equals(s, 1, banner_row)) << screen_text(s);
  ASSERT_TRUE(wait_row_equals(s, 3, std::string(bank_prompt) + "ab")) << screen_text(s);
  for (int row = 4; row <= rows; ++row) EXPECT_EQ(row_text(s, row), "") << "row " << row;
  wait_prompt(3, 29);
  const termios raw = terminal_modes(s);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u) << "raw modes not set again";
  EXPECT_EQ(cell_at(s, 3, 28).fg, 7);
  EXPECT_EQ(cell_at(s, 25, 80).bg, 0);

  // The line typed before the stop goes on.
  send_keys(s, "c\r");
  wait_prompt(5, 28);
  send_keys(s, "\x03");
  expect_break_end();
  expect_terminal_given_back(s);
}

// Started in the background the program stops before it draws or sets the keyboard's
// modes, and sets them once "fg" brings it to the front. A whole run then goes as usual.
TEST_F(Signals, StartedInTheBackgroundTakesTheKeyboardWhenBroughtToTheFront) {
  write_file_bytes(dir / "bank.txt", make_bank_of(3).text);
  start(true, true);
  pause_keys(s, 300);
  const termios line_mode = terminal_modes(s);
  EXPECT_NE(line_mode.c_lflag & ICANON, 0u) << "modes set from the background";
  EXPECT_EQ(row_text(s, 1), "") << "drawn from the background\n" << screen_text(s);

  send_keys(s, "fg\r");
  ASSERT_TRUE(wait_until(s, [&] { return (terminal_modes(s).c_lflag & (ICANON | ECHO)) == 0; }))
      << "raw modes never set";
  ASSERT_TRUE(wait_row_equals(s, 3, bank_prompt)) << screen_text(s);
  wait_prompt(3, 27);
  answer(3, 27, "bank.txt");
  answer(5, 28, "2");
  answer(6, 15, "2");
  answer(7, 19, "papers.txt");
  const PtyExit e = wait_exit(s, 10000);
  ASSERT_TRUE(e.ended) << screen_text(s);
  EXPECT_EQ(e.exit_status, 0) << screen_text(s);
  EXPECT_EQ(row_text(s, 12), "Program Ended") << screen_text(s);
  expect_terminal_given_back(s);
  const PapersFound found = read_papers(read_file_bytes(dir / "papers.txt"), 2);
  EXPECT_EQ(found.fault, "");
  EXPECT_EQ(found.papers, 2);
}

struct ClosedTerminal {
  const char* name;
  bool under_job_shell;  // the program does not lead the session: no SIGHUP, only EOF
  bool mid_indexing;
};

const ClosedTerminal closed_terminal_cases[] = {
    {"AtThePrompt", false, false},
    {"InTheMiddleOfIndexing", false, true},
    {"AtThePromptUnderAShell", true, false},
};

void PrintTo(const ClosedTerminal& c, std::ostream* out) {
  *out << c.name;
}

struct TerminalGoesAway : Signals, ::testing::WithParamInterface<ClosedTerminal> {};

TEST_P(TerminalGoesAway, EndsPromptlyWithoutSpinning) {
  const ClosedTerminal& c = GetParam();
  // In the middle of indexing, the bank comes through a FIFO held open with only its first
  // lines written, so the run is still indexing when the terminal goes, however fast it is.
  std::optional<HeldFifo> held_bank;
  if (c.mid_indexing) {
    const std::string text = make_bank_of(5000).text;
    held_bank.emplace(dir / "bank.txt", text.substr(0, text.rfind("\r\n", 60000) + 2));
  } else {
    write_file_bytes(dir / "bank.txt", make_bank_of(3).text);
  }
  start(c.under_job_shell);
  if (c.mid_indexing) {
    answer(3, 27, "bank.txt");
    ASSERT_TRUE(wait_until(s, [&] { return number_at(4, 20) >= 1; })) << screen_text(s);
  } else {
    wait_prompt(3, 27);
  }
  close(s.master);
  s.master = -1;

  // Reaped here with its resource use (the shell's includes the program's).
  int status = 0;
  rusage usage{};
  pid_t ended = 0;
  for (int waited_ms = 0; waited_ms < 5000 && ended == 0; waited_ms += 5) {
    ended = wait4(s.pid, &status, WNOHANG, &usage);
    if (ended == 0) usleep(5000);
  }
  held_bank.reset();
  ASSERT_EQ(ended, s.pid) << "still running 5 s after the terminal closed";
  s.pid = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const double cpu_after_start =
      static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // A spin would use all of the wait.
  EXPECT_LT(cpu_after_start, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalGoesAway, ::testing::ValuesIn(closed_terminal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornex
