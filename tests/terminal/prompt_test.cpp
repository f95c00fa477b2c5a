// The program in a real terminal up to its first prompt, and typing at that prompt: what a
// person sees on the screen, cell by cell.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "support/program_texts.h"
#include "support/pty_fixture.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

constexpr int rows = 25;
constexpr int cols = 80;
constexpr int answer_col = 27;  // right behind the prompt's colon

// Starts the program in a fresh directory and waits for the bank prompt.
struct PromptScreen : PtyProgramTest {
  void start(std::string screen_before = "") {
    PtyStart start;
    start.directory = dir;
    start.rows = rows;
    start.cols = cols;
    start.screen_before = std::move(screen_before);
    start_pty_session(s, start);
    ASSERT_TRUE(wait_row_equals(s, 3, bank_prompt)) << screen_text(s);
    ASSERT_TRUE(wait_until(s, [&] { return s.cursor_visible; })) << "cursor never shown";
  }
  // Types `keys` and waits until the cursor stands at (row, col).
  void type(std::string_view keys, int row, int col) {
    send_keys(s, keys);
    ASSERT_TRUE(wait_until(s, [&] {
      const PtyCursor c = cursor_of(s);
      return c.row == row && c.col == col && c.visible;
    })) << screen_text(s);
  }
};

TEST_F(PromptScreen, BannerOnAClearedScreenThenThePromptWithTheCursorBehindIt) {
  // A terminal full of a shell's earlier text, the cursor on its last row.
  std::string before;
  for (int row = 1; row <= rows; ++row) {
    before += "\x1b[" + std::to_string(row) + ";1Hearlier text on row " + std::to_string(row);
  }
  start(before);

  EXPECT_EQ(row_text(s, 1), banner_row);
  EXPECT_EQ(row_text(s, 3), bank_prompt);
  for (int row = 1; row <= rows; ++row) {
    if (row == 1 || row == 3) continue;
    EXPECT_EQ(row_text(s, row), "") << "row " << row;
  }
  const PtyCursor c = cursor_of(s);
  EXPECT_EQ(c.row, 3);
  EXPECT_EQ(c.col, answer_col);
  EXPECT_TRUE(c.visible);
  EXPECT_FALSE(s.alternate_screen_used);
  EXPECT_EQ(s.bells, 0);
}

TEST_F(PromptScreen, EveryCellIsLightGreyOnBlack) {
  start();
  type("typed", 3, answer_col + 5);
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const PtyCell cell = cell_at(s, row, col);
      ASSERT_EQ(cell.fg, 7) << "row " << row << ", column " << col;
      ASSERT_EQ(cell.bg, 0) << "row " << row << ", column " << col;
    }
  }
}

struct TypedGlyph {
  std::string key;  // the byte typed
  std::string glyph;
};

// Every byte but Enter, Backspace, Esc and the terminal's signal keys is a character,
// shown as its code page 437 glyph; none of them moves the cursor by itself.
TEST_F(PromptScreen, TypedCharactersEchoAsCodePage437Glyphs) {
  const std::vector<TypedGlyph> table = {
      {"a", "a"},         {"Z", "Z"},
      {"~", "~"},         {" ", " "},
      {"\x01", "\u263A"}, {"\x04", "\u2666"},
      {"\x07", "\u2022"}, {"\x09", "\u25CB"},
      {"\x0B", "\u2642"}, {"\x0C", "\u2640"},
      {"\x0F", "\u263C"}, {"\x10", "\u25BA"},
      {"\x11", "\u25C4"}, {"\x12", "\u2195"},
      {"\x13", "\u203C"}, {"\x16", "\u25AC"},
      {"\x17", "\u21A8"}, {"\x19", "\u2193"},
      {"\x1F", "\u25BC"}, {"\x80", "\u00C7"},
      {"\xB0", "\u2591"}, {"\xC4", "\u2500"},
      {"\xE1", "\u00DF"}, {"\xFE", "\u25A0"},
      {"\xFF", "\u00A0"}, {std::string(1, '\0'), " "},
  };
  start();
  std::string keys;
  for (const TypedGlyph& t : table) keys += t.key;
  type(keys, 3, answer_col + static_cast<int>(table.size()));

  for (size_t i = 0; i < table.size(); ++i) {
    const int col = answer_col + static_cast<int>(i);
    SCOPED_TRACE("typed byte " + std::to_string(static_cast<unsigned char>(table[i].key[0])));
    const PtyCell cell = cell_at(s, 3, col);
    EXPECT_EQ(cell.glyph, table[i].glyph);
    EXPECT_EQ(cell.fg, 7);
    EXPECT_EQ(cell.bg, 0);
  }
  EXPECT_EQ(row_text(s, 4), "") << "a typed control code moved the cursor";
  EXPECT_EQ(s.bells, 0) << "a typed bell code rang";
}

// What the terminal shows may be lost while the program is stopped or the window changes
// size (a shell or a multiplexer draws over it): the program then draws everything again.
TEST_F(PromptScreen, ScreenComesBackAfterAStopAndContinue) {
  start();
  type("ab", 3, answer_col + 2);
  send_signal(s, SIGSTOP);
  pause_keys(s, 50);
  feed_terminal(s, "\x1b[0m\x1b[H\x1b[2J$ fg");
  send_signal(s, SIGCONT);
  ASSERT_TRUE(wait_row_equals(s, 3, std::string(bank_prompt) + "ab")) << screen_text(s);
  ASSERT_TRUE(wait_row_equals(s, 1, banner_row)) << screen_text(s);
  type("c", 3, answer_col + 3);
  EXPECT_EQ(row_text(s, 3), std::string(bank_prompt) + "abc");
  EXPECT_EQ(cell_at(s, 3, answer_col + 2).fg, 7);
  EXPECT_EQ(cell_at(s, 25, 80).bg, 0);
}

TEST_F(PromptScreen, ScreenComesBackAfterAResize) {
  start();
  type("ab", 3, answer_col + 2);
  for (const auto& [new_rows, new_cols] : {std::pair{10, 40}, std::pair{30, 100}}) {
    SCOPED_TRACE(std::to_string(new_rows) + " x " + std::to_string(new_cols));
    resize_terminal(s, new_rows, new_cols);
    feed_terminal(s, "\x1b[0m\x1b[H\x1b[2J");
    ASSERT_TRUE(wait_row_equals(s, 1, banner_row)) << screen_text(s);
  }
  // The program keeps the size it started with; the larger window shows all of it.
  ASSERT_TRUE(wait_row_equals(s, 3, std::string(bank_prompt) + "ab")) << screen_text(s);
  type("c", 3, answer_col + 3);
  EXPECT_EQ(cell_at(s, 25, 80).bg, 0);
}

struct Editing {
  const char* name;
  std::vector<std::string> steps;  // a step of a lone ESC is followed by a pause
  std::string row3;                // as shown afterwards
  std::string row4;
  int cursor_row;
  int cursor_col;
};

const std::string long_answer(60, 'x');  // runs from row 3, column 27 to row 4, column 6

const Editing editing_cases[] = {
    {"BackspaceDel", {"abc", "\x7f"}, bank_prompt + "ab", "", 3, 29},
    {"BackspaceCtrlH", {"abc", "\x08"}, bank_prompt + "ab", "", 3, 29},
    {"LeftArrow", {"abc", "\x1b[D"}, bank_prompt + "ab", "", 3, 29},
    {"BackspaceWithNothingTyped", {"\x7f", "\x7f"}, bank_prompt, "", 3, 27},
    {"BackspaceThenTyping", {"abc", "\x7f\x7f", "Z"}, bank_prompt + "aZ", "", 3, 29},
    {"EscRemovesEverything", {"abc", "\x1b"}, bank_prompt, "", 3, 27},
    {"TypingAfterEsc", {"abc", "\x1b", "d"}, bank_prompt + "d", "", 3, 28},
    {"EchoWrapsAtTheLastColumn",
     {long_answer},
     bank_prompt + std::string(54, 'x'),
     std::string(6, 'x'),
     4,
     7},
    {"BackspaceBackOverTheWrap",
     {long_answer, std::string(7, '\x7f')},
     bank_prompt + std::string(53, 'x'),
     "",
     3,
     80},
    {"EscOverTheWrap", {long_answer, "\x1b"}, bank_prompt, "", 3, 27},
    // A typed UTF-8 character, shown as a code page 437 glyph per byte, goes as a whole.
    {"BackspaceOverATypedAccent", {"caf\xC3\xA9", "\x7f"}, bank_prompt + "caf", "", 3, 30},
    {"LeftArrowOverATypedAccent", {"caf\xC3\xA9", "\x1b[D"}, bank_prompt + "caf", "", 3, 30},
};

struct EditingAtThePrompt : PromptScreen, ::testing::WithParamInterface<Editing> {};

TEST_P(EditingAtThePrompt, ShowsWhatIsLeftOfTheAnswer) {
  const Editing& e = GetParam();
  start();
  for (const std::string& step : e.steps) {
    if (step == "\x1b") {
      send_lone_escape(s);
    } else {
      send_keys(s, step);
    }
  }
  // Keys are taken in order: once this marker shows where the cursor should stand, every
  // key before it has been dealt with.
  send_keys(s, "#");
  ASSERT_TRUE(wait_until(s, [&] { return cell_at(s, e.cursor_row, e.cursor_col).glyph == "#"; }))
      << screen_text(s);
  std::string row3 = e.row3;
  std::string row4 = e.row4;
  std::string& marked = e.cursor_row == 3 ? row3 : row4;
  marked.resize(static_cast<size_t>(e.cursor_col - 1), ' ');
  marked += '#';
  EXPECT_EQ(row_text(s, 3), row3);
  EXPECT_EQ(row_text(s, 4), row4);
}

INSTANTIATE_TEST_SUITE_P(Keys, EditingAtThePrompt, ::testing::ValuesIn(editing_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornex
