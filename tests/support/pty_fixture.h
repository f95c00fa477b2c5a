// The fixture of the program in a pseudo-terminal (see pty_session.h): a fresh temporary
// directory for each test, the session, and the way a person answers a prompt: wait until
// the cursor stands behind it, then type.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {

struct PtyProgramTest : ::testing::Test {
  std::filesystem::path dir = make_temp_dir();
  PtySession s;

  // Waits until the cursor stands visible at (row, col), where the program waits for keys;
  // a failure, with the screen, when it never does.
  void wait_prompt(int row, int col);
  // Types an answer and Enter, once the prompt at (row, col) waits for it.
  void answer(int row, int col, std::string_view text);

  void TearDown() override;
};

}  // namespace vornex
