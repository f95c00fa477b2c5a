// The screen model and the line editor, without a terminal: keys come from a real pipe.
#include "services/console.h"
#include "services/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "services/errors.h"
#include "services/program_end.h"
#include "support/console_fixture.h"

namespace vornex {
namespace {

struct Cursor {
  int row;
  int col;
  bool wrap_pending;
  bool operator==(const Cursor&) const = default;
};

Cursor cursor() {
  const Screen& s = screen();
  return {s.frame.cursor_row, s.frame.cursor_col, s.wrap_pending};
}

void PrintTo(const Cursor& c, std::ostream* os) {
  *os << "(" << c.row << "," << c.col << (c.wrap_pending ? ",pending)" : ")");
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { open_test_console(); }
};

int16_t raised_by(void (*action)()) {
  try {
    action();
  } catch (const RaisedError& e) {
    return e.number;
  }
  return 0;
}

TEST_F(ConsoleTest, LocateOutsideTheScreenRaises5AndLeavesTheCursor) {
  locate(3, 7);
  for (auto [row, col] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-1, -1}}) {
    try {
      locate(static_cast<int16_t>(row), static_cast<int16_t>(col));
      ADD_FAILURE() << row << "," << col << " was accepted";
    } catch (const RaisedError& e) {
      EXPECT_EQ(e.number, 5);
    }
    reset_error_state();
    install_error_trap(+[] {});
    EXPECT_EQ(cursor(), (Cursor{3, 7, false}));
  }
  locate(25, 80);
  EXPECT_EQ(cursor(), (Cursor{25, 80, false}));
}

TEST_F(ConsoleTest, TextThatWouldRunPastTheRowStartsOnTheNextRow) {
  locate(2, 70);
  print_text("abcdefghijklmnopqrst");  // 20 characters from column 70
  EXPECT_EQ(screen_row(2), "");
  EXPECT_EQ(screen_row(3), "abcdefghijklmnopqrst");
  EXPECT_EQ(cursor(), (Cursor{3, 21, false}));

  locate(5, 70);
  print_text(std::string(81, 'x'));  // longer than a row: written in place and wrapped
  EXPECT_EQ(screen_row(5), std::string(69, ' ') + std::string(11, 'x'));
  EXPECT_EQ(screen_row(6), std::string(70, 'x'));
}

TEST_F(ConsoleTest, NumberThatDoesNotFitEndsTheLineFirst) {
  locate(4, 79);
  print_number(5);
  EXPECT_EQ(screen_row(4), "");
  EXPECT_EQ(screen_row(5), " 5");
  EXPECT_EQ(cursor(), (Cursor{5, 4, false}));
}

TEST_F(ConsoleTest, BottomRightCellWaitsForTheNextWriteToScroll) {
  locate(1, 1);
  print_text("top");
  locate(25, 80);
  print_text("A");
  EXPECT_EQ(cursor(), (Cursor{25, 80, true}));
  EXPECT_EQ(screen_row(1), "top");  // not scrolled yet
  print_text("B");
  EXPECT_EQ(screen_row(1), "");
  EXPECT_EQ(screen_row(24), std::string(79, ' ') + "A");
  EXPECT_EQ(screen_row(25), "B");
  EXPECT_EQ(cursor(), (Cursor{25, 2, false}));
}

TEST_F(ConsoleTest, WriteAcrossTheBottomRightScrollsAtOnce) {
  locate(25, 79);
  write_characters("xyz");
  EXPECT_EQ(screen_row(24), std::string(78, ' ') + "xy");
  EXPECT_EQ(screen_row(25), "z");
  EXPECT_EQ(cursor(), (Cursor{25, 2, false}));
}

TEST_F(ConsoleTest, FullRowEndedByEndLineLeavesOneEmptyRow) {
  for (int row : {1, 24, 25}) {
    clear_screen();
    locate(static_cast<int16_t>(row), 1);
    print_text(std::string(80, 'w'));
    end_line();
    print_text("next");
    const int text_row = row >= 24 ? 23 : row;  // the last rows scroll up
    EXPECT_EQ(screen_row(text_row), std::string(80, 'w')) << "row " << row;
    EXPECT_EQ(screen_row(text_row + 1), "") << "row " << row;
    EXPECT_EQ(screen_row(text_row + 2), "next") << "row " << row;
  }
}

TEST_F(ConsoleTest, EndLineOnTheBottomRowScrolls) {
  locate(25, 1);
  print_text("last");
  end_line();
  EXPECT_EQ(screen_row(24), "last");
  EXPECT_EQ(screen_row(25), "");
  EXPECT_EQ(cursor(), (Cursor{25, 1, false}));
}

TEST_F(ConsoleTest, ControlCodesAreShownNotObeyed) {
  locate(2, 1);
  print_text("a\rb\nc\td\a");
  EXPECT_EQ(screen_row(2), "a\rb\nc\td\a");
  EXPECT_EQ(cursor(), (Cursor{2, 9, false}));
}

TEST_F(ConsoleTest, PendingArithmeticErrorIsRaisedByPrintNumberBeforeWriting) {
  locate(2, 1);
  pending_arithmetic_error = 6;
  EXPECT_EQ(raised_by([] { print_number(7); }), 6);
  EXPECT_EQ(screen_row(2), "");
  EXPECT_EQ(pending_arithmetic_error, 0);
}

TEST_F(ConsoleTest, IsBlank) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank("   "));
  EXPECT_FALSE(is_blank("\t"));
  EXPECT_FALSE(is_blank("  a "));
  // Long texts are looked at eight characters at a time: a mark anywhere counts.
  EXPECT_TRUE(is_blank(std::string(80, ' ')));
  EXPECT_TRUE(is_blank(std::string(9, ' ')));
  for (std::size_t at : {0, 7, 8, 63, 72, 79}) {
    std::string text(80, ' ');
    text[at] = '.';
    EXPECT_FALSE(is_blank(text)) << at;
  }
}

struct EditorCase {
  const char* name;
  std::string keys;
  std::string line;    // what prompt_line returns
  std::string screen;  // row 3 afterwards
};

class LineEditorTest : public ConsoleTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(LineEditorTest, PromptLineReturnsWhatWasTyped) {
  const EditorCase& c = GetParam();
  type_keys(c.keys);
  locate(3, 1);
  EXPECT_EQ(prompt_line("Name:"), c.line);
  EXPECT_EQ(screen_row(3), c.screen);
  EXPECT_EQ(cursor(), (Cursor{4, 1, false}));
  EXPECT_FALSE(screen().frame.cursor_visible);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorTest,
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

TEST_F(ConsoleTest, The256thCharacterIsIgnored) {
  type_keys(std::string(300, 'k') + "\r");
  locate(3, 1);
  const std::string line = prompt_line("");
  EXPECT_EQ(line, std::string(255, 'k'));
  EXPECT_EQ(screen_row(3), std::string(80, 'k'));
  EXPECT_EQ(screen_row(6), std::string(15, 'k'));
}

TEST_F(ConsoleTest, BackspaceAtARowStartGoesToTheEndOfTheRowAbove) {
  type_keys(std::string(78, 'a') + "\x7f\x7f\x7f\r");
  locate(3, 1);
  EXPECT_EQ(prompt_line("::"), std::string(75, 'a'));
  EXPECT_EQ(screen_row(3), "::" + std::string(75, 'a'));
  EXPECT_EQ(screen_row(4), "");
}

TEST_F(ConsoleTest, BackspaceAtRowOneColumnOneDoesNothingAndKeepsTheCharacter) {
  // Typed text that scrolled the prompt away leaves typed characters above row 1.
  open_test_console(2, 4);
  type_keys("abcdefghij\x1b\r");
  locate(1, 1);
  const std::string line = prompt_line("");
  // "ab" scrolled off the top; Esc stops at row 1, column 1 with "abcd" still typed.
  EXPECT_EQ(line, "abcd");
}

TEST_F(ConsoleTest, BackspaceLeavesACharacterWholeThatCannotGoWhole) {
  // One row of three cells: the second byte of the accent scrolled its first one away,
  // so the cursor cannot step back over both.
  open_test_console(1, 3);
  type_keys("ab\xC3\xA9\x7f\r");
  locate(1, 1);
  EXPECT_EQ(prompt_line(""), "ab\xC3\xA9");
}

TEST_F(ConsoleTest, BackspaceFromTheWrapPendingState) {
  type_keys("xyz\x7f\r");
  locate(25, 78);
  prompt_line("");
  // "xyz" filled 78..80 and left a wrap pending; backspace blanked column 80.
  EXPECT_EQ(screen_row(24), std::string(77, ' ') + "xy");
}

TEST_F(ConsoleTest, PromptNumberShowsAQuestionMarkAndReadsLeniently) {
  type_keys("  12 apples\r");
  locate(5, 1);
  EXPECT_EQ(prompt_number("No. of tests"), 12);
  EXPECT_EQ(screen_row(5), "No. of tests?   12 apples");
}

TEST_F(ConsoleTest, EndOfInputAtAPromptIsABreakRequest) {
  type_keys("abc");
  locate(3, 1);
  try {
    prompt_line("Name:");
    ADD_FAILURE() << "the prompt returned";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, break_exit_status);
  }
  EXPECT_EQ(screen_row(3), "Name:abc");
}

TEST_F(ConsoleTest, BreakRequestEndsTheProgramAtTheNextCheckPoint) {
  locate(2, 1);
  break_requested = 1;
  locate(3, 1);  // not a check point
  end_line();
  try {
    print_text("never shown");
    ADD_FAILURE() << "print_text returned";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, break_exit_status);
  }
  EXPECT_EQ(break_requested, 0);
  EXPECT_EQ(screen_row(4), "");
}

}  // namespace
}  // namespace vornex
