// The screen model, without a terminal: keys come from a real pipe.
#include "services/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/keyboard.h"
#include "services/errors.h"
#include "services/program_end.h"
#include "support/console_fixture.h"

namespace vornex {
namespace {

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

TEST_F(ConsoleTest, TextOfEveryLengthThatFitsTheRowFillsExactlyItsCells) {
  // Every length and a few starting columns, so that each way of copying a text (short
  // ones, blocks that overlap, long ones) writes each cell once and nothing beside it.
  std::string sample;
  for (int i = 0; i < 80; ++i) sample.push_back(static_cast<char>('!' + i));
  for (int col : {1, 2, 7, 40}) {
    for (std::size_t length = 1; length <= static_cast<std::size_t>(80 - col); ++length) {
      clear_screen();
      locate(3, static_cast<int16_t>(col));
      const std::string text = sample.substr(0, length);
      write_characters(text);
      EXPECT_EQ(screen_row(3), std::string(col - 1, ' ') + text) << col << " " << length;
      EXPECT_EQ(cursor(), (Cursor{3, col + static_cast<int>(length), false}))
          << col << " " << length;
      for (const Cell& cell : screen().frame.cells) ASSERT_EQ(cell.colour, normal_colour);
    }
  }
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
