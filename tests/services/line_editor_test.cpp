// The line editor on the screen model, without a terminal: keys come from a real pipe.
#include "services/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/keyboard.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/program_end.h"
#include "support/console_fixture.h"
#include "support/program_texts.h"

namespace vornex {
namespace {

class LineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { open_test_console(); }
};

struct EditorCase {
  const char* name;
  std::string keys;
  std::string line;    // what prompt_line returns
  std::string screen;  // row 3 afterwards
};

class TypedLineTest : public LineEditorTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(TypedLineTest, PromptLineReturnsWhatWasTyped) {
  const EditorCase& c = GetParam();
  type_keys(c.keys);
  locate(3, 1);
  EXPECT_EQ(prompt_line("Name:"), c.line);
  EXPECT_EQ(screen_row(3), c.screen);
  EXPECT_EQ(cursor(), (Cursor{4, 1, false}));
  EXPECT_FALSE(screen().frame.cursor_visible);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypedLineTest,
    ::testing::Values(
        EditorCase{"enter_alone", "\r", "", "Name:"},
        EditorCase{"blanks_kept", "  a \r", "  a ", "Name:  a"},
        EditorCase{"backspace", "abc\x7f\r", "ab", "Name:ab"},
        EditorCase{"backspace_0x08", "abc\x08\x08\r", "a", "Name:a"},
        EditorCase{"backspace_with_nothing_typed", "\x7f\x7fx\r", "x", "Name:x"},
        // A UTF-8 character shows a cell per byte and goes as a whole.
        EditorCase{"backspace_over_a_2_byte_character", "caf\xC3\xA9\x7f\r", "caf", "Name:caf"},
        EditorCase{"backspace_over_a_3_byte_character", "5\xE2\x82\xAC\x7f\r", "5", "Name:5"},
        EditorCase{"backspace_over_a_4_byte_character", "\xF0\x9F\x98\x80!\x7f\x7f\r", "", "Name:"},
        EditorCase{"backspace_over_latin1_takes_one_byte", "a\xE9\xE8\x7f\r", "a\xE9",
                   "Name:a\xE9"},
        EditorCase{"backspace_over_an_unfinished_character", "a\xE2\x82\x7f\r", "a\xE2",
                   "Name:a\xE2"},
        EditorCase{"escape_clears_all",
                   "abc\x1b"
                   "d\r",
                   "d", "Name:d"},
        EditorCase{"control_codes_are_characters", "a\tb\x01\r", "a\tb\x01", "Name:a\tb\x01"},
        EditorCase{"line_feed_is_enter_from_a_stream", "ab\nzz\r", "ab", "Name:ab"},
        EditorCase{"crlf_is_one_enter", "ab\r\n", "ab", "Name:ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineEditorTest, The256thCharacterIsIgnored) {
  type_keys(std::string(300, 'k') + "\r");
  locate(3, 1);
  const std::string line = prompt_line("");
  EXPECT_EQ(line, std::string(255, 'k'));
  EXPECT_EQ(screen_row(3), std::string(80, 'k'));
  EXPECT_EQ(screen_row(6), std::string(15, 'k'));
}

TEST_F(LineEditorTest, BackspaceAtARowStartGoesToTheEndOfTheRowAbove) {
  type_keys(std::string(78, 'a') + "\x7f\x7f\x7f\r");
  locate(3, 1);
  EXPECT_EQ(prompt_line("::"), std::string(75, 'a'));
  EXPECT_EQ(screen_row(3), "::" + std::string(75, 'a'));
  EXPECT_EQ(screen_row(4), "");
}

TEST_F(LineEditorTest, BackspaceAtRowOneColumnOneDoesNothingAndKeepsTheCharacter) {
  // Typed text that scrolled the prompt away leaves typed characters above row 1.
  open_test_console(2, 4);
  type_keys("abcdefghij\x1b\r");
  locate(1, 1);
  const std::string line = prompt_line("");
  // "ab" scrolled off the top; Esc stops at row 1, column 1 with "abcd" still typed.
  EXPECT_EQ(line, "abcd");
}

// The longest answer on a screen of 8 x 35 cells, started on the bottom row: from column
// 27 on, its first row scrolls off the top, and Backspace stops at row 1, column 1 with
// that row's characters still typed; up to column 26 every character goes. An accent
// whose two bytes are both on the screen goes whole; one whose first byte scrolled off
// stays whole.
TEST_F(LineEditorTest, BackspaceThroughTheLongestAnswerStopsAtTheTopLeftCell) {
  const struct {
    int column;
    std::size_t accent_at;     // where the two bytes of an accent are put, or npos
    std::size_t kept;          // the answer's first bytes that cannot be rubbed out
    const char* row_one = "";  // what row 1 shows afterwards
  } cases[] = {
      {1, std::string::npos, 0},  {26, std::string::npos, 0}, {27, std::string::npos, 9},
      {34, std::string::npos, 2}, {35, std::string::npos, 1}, {27, 9, 9},
      {27, 8, 10, "\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << " " << c.accent_at);
    std::string answer;
    for (std::size_t i = 0; i < 255; ++i) answer.push_back(static_cast<char>('a' + i % 26));
    if (c.accent_at != std::string::npos) answer.replace(c.accent_at, 2, "\xC3\xA9");
    open_test_console(8, 35);
    type_keys(answer + std::string(300, '\x7f') + "\r");
    locate(8, c.column);
    EXPECT_EQ(prompt_line(""), answer.substr(0, c.kept));
    EXPECT_EQ(screen_row(1), c.row_one);
  }
}

TEST_F(LineEditorTest, BackspaceLeavesACharacterWholeThatCannotGoWhole) {
  // One row of three cells: the second byte of the accent scrolled its first one away,
  // so the cursor cannot step back over both.
  open_test_console(1, 3);
  type_keys("ab\xC3\xA9\x7f\r");
  locate(1, 1);
  EXPECT_EQ(prompt_line(""), "ab\xC3\xA9");
}

TEST_F(LineEditorTest, BackspaceFromTheWrapPendingState) {
  type_keys("xyz\x7f\r");
  locate(25, 78);
  prompt_line("");
  // "xyz" filled 78..80 and left a wrap pending; backspace blanked column 80.
  EXPECT_EQ(screen_row(24), std::string(77, ' ') + "xy");
}

TEST_F(LineEditorTest, PromptNumberShowsAQuestionMarkAndReadsLeniently) {
  type_keys("  12 apples\r");
  locate(5, 1);
  EXPECT_EQ(prompt_number("No. of tests"), 12);
  EXPECT_EQ(screen_row(5), tests_prompt + "  12 apples");
}

// Piped input that ends after a key of the answer ends it as Enter would, with what it
// holds then; input that ends before any key of it is the break.
TEST_F(LineEditorTest, EndOfInputEndsAStartedAnswerAndBreaksAtAnUnstartedOne) {
  struct Case {
    std::string keys;
    bool taken;
    std::string line;
    std::string row;
  };
  const Case table[] = {
      {"abc", true, "abc", "Name:abc"}, {"abc\x7f", true, "ab", "Name:ab"},
      {"abc\x1b", true, "", "Name:"},   {"\x7f", true, "", "Name:"},
      {"", false, "", "Name:"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.keys);
    open_test_console();
    type_keys(c.keys);
    locate(3, 1);
    try {
      EXPECT_EQ(prompt_line("Name:"), c.line);
      EXPECT_TRUE(c.taken) << "the answer was taken";
      EXPECT_EQ(cursor(), (Cursor{4, 1, false}));
    } catch (const ProgramEnded& end) {
      EXPECT_FALSE(c.taken) << "the run ended";
      EXPECT_EQ(end.status, break_exit_status);
    }
    EXPECT_EQ(screen_row(3), c.row);
  }
}

}  // namespace
}  // namespace vornex
