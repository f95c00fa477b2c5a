// How the program ends in a real terminal: by the break key or a terminating signal, in
// the error trap, and after a whole run; and that the terminal is given back as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/held_fifo.h"
#include "support/program_texts.h"
#include "support/pty_fixture.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

constexpr int rows = 25;

struct Ending : PtyProgramTest {
  void start() {
    PtyStart start;
    start.directory = dir;
    start.rows = rows;
    start_pty_session(s, start);
    ASSERT_TRUE(wait_row_equals(s, 3, bank_prompt)) << screen_text(s);
  }
  std::vector<std::string> rows_now() const {
    std::vector<std::string> all;
    for (int row = 1; row <= rows; ++row) all.push_back(row_text(s, row));
    return all;
  }
};

struct BreakAction {
  const char* name;
  std::string key;  // typed; empty: `signal` is sent instead
  int signal;
};

const BreakAction break_actions[] = {
    {"CtrlC", "\x03", 0},
    {"CtrlBackslash", "\x1c", 0},
    {"Sigterm", "", SIGTERM},
    {"Sighup", "", SIGHUP},
};

struct BreakAtThePrompt : Ending, ::testing::WithParamInterface<BreakAction> {};

TEST_P(BreakAtThePrompt, EndsAtOnceWithNoTextAndGivesTheTerminalBack) {
  const BreakAction& b = GetParam();
  start();
  answer(3, 27, "");  // a blank answer: the same prompt again
  send_keys(s, "ab");
  ASSERT_TRUE(wait_row_equals(s, 3, std::string(bank_prompt) + "ab")) << screen_text(s);
  const std::vector<std::string> shown = rows_now();

  if (b.key.empty()) {
    send_signal(s, b.signal);
  } else {
    send_keys(s, b.key);
  }
  const PtyExit e = wait_exit(s);
  ASSERT_TRUE(e.ended);
  EXPECT_EQ(e.signal, 0);
  EXPECT_EQ(e.exit_status, 130);
  EXPECT_EQ(rows_now(), shown) << screen_text(s);
  EXPECT_EQ(s.bells, 0);
  expect_terminal_given_back(s);
}

INSTANTIATE_TEST_SUITE_P(Keys, BreakAtThePrompt, ::testing::ValuesIn(break_actions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ending, MissingBankShowsTheFileNotFoundLinesAndEndsWith53) {
  start();
  answer(3, 27, "no such bank.txt");
  const PtyExit e = wait_exit(s);
  ASSERT_TRUE(e.ended);
  EXPECT_EQ(e.exit_status, 53);
  EXPECT_EQ(row_text(s, 1), banner_row);
  EXPECT_EQ(row_text(s, 3), bank_prompt + "no such bank.txt");
  EXPECT_EQ(row_text(s, 4), file_not_found_texts[0]);
  EXPECT_EQ(row_text(s, 5), file_not_found_texts[1]);
  EXPECT_EQ(row_text(s, 6), file_not_found_texts[2]);
  for (int row = 7; row <= rows; ++row) EXPECT_EQ(row_text(s, row), "") << "row " << row;
  // The shell's prompt comes on the row after the last line.
  EXPECT_EQ(cursor_of(s).row, 7);
  EXPECT_EQ(cursor_of(s).col, 1);
  EXPECT_EQ(s.bells, 0);
  expect_terminal_given_back(s);
}

// Questions of one and two lines, each closed by a blank line.
constexpr const char* bank_text =
    "Name the largest planet.\r\n"
    "\r\n"
    "What is the boiling point of water at sea level?\r\n"
    "Give the answer in degrees Celsius.\r\n"
    "\r\n"
    "Which gas do plants take in?\r\n"
    "\r\n";

TEST_F(Ending, WholeRunShowsTheClosingLinesBeepsTwiceAndRemovesTheWorkFiles) {
  write_file_bytes(dir / "bank.txt", bank_text);
  start();
  answer(3, 27, "bank.txt");
  answer(5, 28, "2");  // after the questions prompt
  answer(6, 15, "3");  // after the prompt for the number of papers
  answer(7, 19, "papers.txt");

  // The closing text stands while the two beeps sound, with the cursor hidden.
  ASSERT_TRUE(wait_row_equals(s, 12, "Program Ended")) << screen_text(s);
  EXPECT_FALSE(s.exit.ended);
  EXPECT_FALSE(s.cursor_visible) << "cursor shown between prompts";
  EXPECT_EQ(row_text(s, 1), banner_row);
  EXPECT_EQ(row_text(s, 3), bank_prompt + "bank.txt");
  EXPECT_EQ(row_text(s, 4).rfind("Processing line:", 0), 0u) << row_text(s, 4);
  EXPECT_EQ(row_text(s, 5), questions_prompt + "2");
  EXPECT_EQ(row_text(s, 6), tests_prompt + "3");
  EXPECT_EQ(row_text(s, 7), output_prompt + "papers.txt");
  EXPECT_EQ(row_text(s, 8), "Generating Test Paper No. : 3     Question No.  2");
  EXPECT_EQ(row_text(s, 9), "");
  EXPECT_EQ(row_text(s, 10), "Test papers generated and saved in papers.txt");
  EXPECT_EQ(row_text(s, 11), "");
  for (int row = 13; row <= rows; ++row) EXPECT_EQ(row_text(s, row), "") << "row " << row;

  const PtyExit e = wait_exit(s);
  ASSERT_TRUE(e.ended);
  EXPECT_EQ(e.exit_status, 0);
  EXPECT_EQ(s.bells, 2);
  EXPECT_EQ(row_text(s, 12), "Program Ended");
  EXPECT_EQ(cursor_of(s).row, 13);
  EXPECT_EQ(cursor_of(s).col, 1);
  expect_terminal_given_back(s);
  EXPECT_FALSE(file_exists(dir / "KOVLAB1.DAT"));
  EXPECT_FALSE(file_exists(dir / "KOVLAB1.IDX"));
  const std::string papers = read_file_bytes(dir / "papers.txt");
  EXPECT_EQ(papers.rfind("Test Paper No.  1 \r\n\r\nQuestion No.  1 \r\n", 0), 0u);
  EXPECT_NE(papers.find("Test Paper No.  3 \r\n"), std::string::npos);
}

// ---- Where the shell's prompt lands --------------------------------------------------------

// A bank of `questions` one-line questions, each closed by a blank line.
std::string one_line_bank(int questions) {
  std::string text;
  for (int q = 1; q <= questions; ++q) text += "Question " + std::to_string(q) + "?\r\n\r\n";
  return text;
}

enum class EndingPoint { bank_prompt, output_prompt, indexing, papers };

struct WayOfEnding {
  const char* name;
  int rows;  // of the terminal
  int cols;
  EndingPoint point;  // where the program is when it ends
  std::string key;    // typed to end it; empty: `signal` is sent
  int signal;
  bool input_gone;  // the keyboard is /dev/null: its end at the first prompt ends the run
  int status;
  int last_row;       // the lowest row written, as left on the screen
  std::string shows;  // what that row starts with
};

const WayOfEnding ways_of_ending[] = {
    {"CtrlCAtThePrompt", 25, 80, EndingPoint::output_prompt, "\x03", 0, false, 130, 7,
     output_prompt + "pap"},
    {"SigtermAtThePrompt", 25, 80, EndingPoint::bank_prompt, "", SIGTERM, false, 130, 3,
     bank_prompt + "ab"},
    // 190 characters typed at the bank prompt of an 8 x 40 terminal reach its last row: the
    // end scrolls the screen once, so their last 16 show one row higher.
    {"CtrlCAtAPromptOnTheLastRow", 8, 40, EndingPoint::bank_prompt, "\x03", 0, false, 130, 7,
     "xxxxxxxxxxxxxxxx"},
    {"CtrlCWhileIndexing", 25, 80, EndingPoint::indexing, "\x03", 0, false, 130, 4,
     "Processing line:"},
    {"SighupWhileIndexing", 25, 80, EndingPoint::indexing, "", SIGHUP, false, 130, 4,
     "Processing line:"},
    {"CtrlCWhileThePapersAreWritten", 25, 80, EndingPoint::papers, "\x03", 0, false, 130, 8,
     "Generating Test Paper No. :"},
    {"InputGone", 25, 80, EndingPoint::bank_prompt, "", 0, true, 130, 3, bank_prompt},
};

void PrintTo(const WayOfEnding& w, std::ostream* out) {
  *out << w.name;
}

struct CleanLineForTheShell : Ending, ::testing::WithParamInterface<WayOfEnding> {};

TEST_P(CleanLineForTheShell, CursorAtColumnOneBelowTheLowestRowWritten) {
  const WayOfEnding& w = GetParam();
  // While indexing, the bank comes through a FIFO that the test holds open with only its
  // first lines written, so the run is still indexing when it is ended, however fast the
  // machine or slow the test: it has taken those lines and waits for more.
  std::optional<HeldFifo> held_bank;
  if (w.point == EndingPoint::indexing) {
    held_bank.emplace(dir / "bank.txt", one_line_bank(2000));
  } else {
    write_file_bytes(dir / "bank.txt", one_line_bank(2000));
  }
  PtyStart start;
  start.directory = dir;
  start.rows = w.rows;
  start.cols = w.cols;
  if (w.input_gone) {
    start.program = "/bin/sh";
    start.arguments = {"-c", "exec \"$0\" </dev/null", VORNEX_BINARY};
  }
  start_pty_session(s, start);
  ASSERT_TRUE(wait_row_equals(s, 3, bank_prompt)) << screen_text(s);
  if (w.point == EndingPoint::bank_prompt && !w.input_gone) {
    const std::string typed = w.rows < 25 ? std::string(190, 'x') : "ab";
    send_keys(s, typed);
    // Every key taken: the cursor behind the last one (the text does not reach past the
    // last row here).
    const int behind = 26 + static_cast<int>(typed.size());
    ASSERT_TRUE(wait_until(s, [&] {
      const PtyCursor c = cursor_of(s);
      return c.visible && c.row == 3 + behind / w.cols && c.col == behind % w.cols + 1;
    })) << screen_text(s);
  } else if (w.point != EndingPoint::bank_prompt) {
    answer(3, 27, "bank.txt");
  }
  if (w.point == EndingPoint::indexing) {
    ASSERT_TRUE(wait_row_contains(s, 4, "Processing line:  ")) << screen_text(s);
  } else if (w.point == EndingPoint::output_prompt || w.point == EndingPoint::papers) {
    answer(5, 28, "2000");
    answer(6, 15, "100");
  }
  if (w.point == EndingPoint::output_prompt) {
    ASSERT_TRUE(wait_until(s, [&] { return cursor_of(s).row == 7 && s.cursor_visible; }))
        << screen_text(s);
    send_keys(s, "pap");
    ASSERT_TRUE(wait_row_equals(s, 7, output_prompt + "pap")) << screen_text(s);
  } else if (w.point == EndingPoint::papers) {
    answer(7, 19, "papers.txt");
    const std::string generating = "Generating Test Paper No. : ";
    ASSERT_TRUE(wait_until(s, [&] {
      const std::string row = row_text(s, 8);
      return row.rfind(generating, 0) == 0 && std::atoi(row.c_str() + generating.size()) >= 2;
    })) << screen_text(s);
  }
  if (!w.key.empty()) {
    send_keys(s, w.key);
  } else if (w.signal != 0) {
    send_signal(s, w.signal);
  }
  const PtyExit e = wait_exit(s);
  held_bank.reset();
  ASSERT_TRUE(e.ended) << screen_text(s);
  EXPECT_EQ(e.exit_status, w.status);

  const PtyCursor c = cursor_of(s);
  EXPECT_EQ(c.row, w.last_row + 1) << screen_text(s);
  EXPECT_EQ(c.col, 1);
  EXPECT_EQ(row_text(s, w.last_row).rfind(w.shows, 0), 0u) << screen_text(s);
  for (int row = w.last_row + 1; row <= w.rows; ++row) {
    EXPECT_EQ(row_text(s, row), "") << "row " << row << "\n" << screen_text(s);
  }
  if (w.rows >= 25) {
    EXPECT_EQ(row_text(s, 1), banner_row);
  }
  expect_terminal_given_back(s);
  EXPECT_FALSE(sets_cursor_shape(s.output)) << "the cursor shape was never changed";
}

INSTANTIATE_TEST_SUITE_P(Ways, CleanLineForTheShell, ::testing::ValuesIn(ways_of_ending),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornex
