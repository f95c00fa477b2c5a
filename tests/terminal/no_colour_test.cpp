// NO_COLOR set to a non-empty value: the screen is drawn in the terminal's own default
// colours, with no colour codes at all; everything else is as without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_texts.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

// The parameters of every SGR sequence in `output`.
std::vector<std::string> sgr_parameters(const std::string& output) {
  std::vector<std::string> all;
  for (std::size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < output.size() && ((output[end] >= '0' && output[end] <= '9') ||
                                   output[end] == ';' || output[end] == '?' || output[end] == ' '))
      ++end;
    if (end < output.size() && output[end] == 'm')
      all.push_back(output.substr(at + 2, end - at - 2));
  }
  return all;
}

struct NoColour : ::testing::Test {
  std::filesystem::path dir = make_temp_dir();
  PtySession s;

  // A run that ends in the error trap: the banner, the prompt with its answer and the
  // three lines of a file not found.
  void run_to_the_trap(const std::string& no_colour) {
    PtyStart start;
    start.directory = dir;
    start.environment = {"NO_COLOR=" + no_colour};
    start_pty_session(s, start);
    ASSERT_TRUE(wait_row_equals(s, 3, bank_prompt)) << screen_text(s);
    ASSERT_TRUE(wait_until(s, [&] { return s.cursor_visible; })) << "cursor never shown";
    send_keys(s, "missing.txt\r");
    const PtyExit exit = wait_exit(s);
    ASSERT_TRUE(exit.ended);
    EXPECT_EQ(exit.exit_status, 53);
    EXPECT_EQ(row_text(s, 3), std::string(bank_prompt) + "missing.txt");
    EXPECT_EQ(row_text(s, 4), file_not_found_texts[0]);
  }
  void TearDown() override {
    stop_pty_session(s);
    remove_temp_dir(dir);
  }
};

TEST_F(NoColour, SetEveryCellIsInTheDefaultColoursAndNoColourCodeIsSent) {
  run_to_the_trap("1");
  for (int row = 1; row <= s.rows; ++row) {
    for (int col = 1; col <= s.cols; ++col) {
      const PtyCell cell = cell_at(s, row, col);
      ASSERT_EQ(cell.fg, -1) << "row " << row << ", column " << col;
      ASSERT_EQ(cell.bg, -1) << "row " << row << ", column " << col;
    }
  }
  for (const std::string& p : sgr_parameters(s.output)) EXPECT_EQ(p, "0") << "SGR " << p;
  expect_terminal_given_back(s);
}

TEST_F(NoColour, SetButEmptyKeepsLightGreyOnBlack) {
  run_to_the_trap("");
  EXPECT_EQ(cell_at(s, 1, 1).fg, 7);
  EXPECT_EQ(cell_at(s, 1, 1).bg, 0);
  EXPECT_EQ(cell_at(s, 25, 80).bg, 0);
}

}  // namespace
}  // namespace vornex
