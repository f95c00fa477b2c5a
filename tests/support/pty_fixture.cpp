#include "support/pty_fixture.h"

namespace vornex {

void PtyProgramTest::wait_prompt(int row, int col) {
  ASSERT_TRUE(wait_until(s,
                         [&] {
                           const PtyCursor c = cursor_of(s);
                           return c.row == row && c.col == col && c.visible;
                         }))
      << "no prompt waiting at " << row << ", " << col << "\n"
      << screen_text(s);
}

void PtyProgramTest::answer(int row, int col, std::string_view text) {
  wait_prompt(row, col);
  if (HasFatalFailure()) return;
  send_keys(s, text);
  send_keys(s, "\r");
}

void PtyProgramTest::TearDown() {
  stop_pty_session(s);
  remove_temp_dir(dir);
}

}  // namespace vornex
