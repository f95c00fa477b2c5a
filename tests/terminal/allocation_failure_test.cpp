// Memory that runs out in a real terminal, from the Nth allocation on: at start-up, once
// the terminal is in raw mode, and during the run. The program never aborts and always
// gives the terminal back before it reports.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

class MemoryRunsOut : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override {
    stop_pty_session(s_);
    remove_temp_dir(dir_);
  }
  std::filesystem::path dir_ = make_temp_dir();
  PtySession s_;
};

TEST_P(MemoryRunsOut, GivesTheTerminalBackAndNeverAborts) {
  PtyStart start;
  start.directory = dir_;
  start.environment = {std::string("LD_PRELOAD=") + VORNEX_FAULT_SHIM,
                       "ASAN_OPTIONS=verify_asan_link_order=0", "VORNEX_FAULT_CALL=new",
                       "VORNEX_FAULT_NTH=" + std::to_string(GetParam())};
  start_pty_session(s_, start);
  const PtyExit exit = wait_exit(s_);
  ASSERT_TRUE(exit.ended) << screen_text(s_);
  EXPECT_EQ(exit.signal, 0);
  if (GetParam() == 1) {
    EXPECT_EQ(exit.exit_status, 1);
    EXPECT_NE(s_.output.find("Program too big"), std::string::npos) << s_.output;
  } else {
    EXPECT_EQ(exit.exit_status, 7) << screen_text(s_);
  }
  expect_terminal_given_back(s_);
}

// 1: before anything; 2 and 3: with the terminal in raw mode, before the screen exists;
// later ones: while the screen and the keyboard are being set up.
INSTANTIATE_TEST_SUITE_P(Allocations, MemoryRunsOut, ::testing::Values(1, 2, 3, 5, 8, 13));

}  // namespace
}  // namespace vornex
