// The screen while the program waits on a file that is slow to come: a bank that is a FIFO.
// A frame held back by the frame interval is drawn while the program blocks, so the
// cursor goes away after Enter while the open waits for a writer, and the line count stands
// on row 4 while the writer pauses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/program_texts.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

constexpr const char* count_label = "Processing line:";

// How soon a frame held back must be on the screen once the program blocks.
constexpr int frame_wait_ms = 100;

struct BlockedScreen : ::testing::Test {
  std::filesystem::path dir = make_temp_dir();
  PtySession s;
  int writer = -1;

  void TearDown() override {
    if (writer >= 0) close(writer);
    stop_pty_session(s);
    remove_temp_dir(dir);
  }
  void write_bank(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = write(writer, text.data(), text.size());
      ASSERT_GT(n, 0) << "writing the FIFO";
      text.remove_prefix(static_cast<size_t>(n));
    }
  }
  // The number on row 4 behind the label, or -1 when there is none.
  int line_count_shown() {
    const std::string row = row_text(s, 4);
    if (row.rfind(count_label, 0) != 0 || row.size() <= 20) return -1;
    return std::atoi(row.c_str() + 19);
  }
};

TEST_F(BlockedScreen, HeldFramesAreDrawnWhileTheBankKeepsTheProgramWaiting) {
  const std::filesystem::path fifo = dir / "bank.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  PtyStart start;
  start.directory = dir;
  start_pty_session(s, start);
  ASSERT_TRUE(wait_row_equals(s, 3, bank_prompt)) << screen_text(s);
  ASSERT_TRUE(wait_until(s, [&] { return s.cursor_visible; }));

  // Typed in one burst: the frame that hides the cursor after Enter comes right after the
  // echo, inside one frame interval, and the open then waits for a writer.
  send_keys(s, "bank.fifo\r");
  ASSERT_TRUE(wait_row_equals(s, 3, std::string(bank_prompt) + "bank.fifo")) << screen_text(s);
  EXPECT_TRUE(wait_until(
      s, [&] { return !s.cursor_visible; }, frame_wait_ms))
      << "the cursor stays shown while the open waits";

  // A writer: the open goes on, and the program reads what comes.
  for (int tries = 0; writer < 0 && tries < 500; ++tries) {
    writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) {
      ASSERT_EQ(errno, ENXIO);
      pump_output(s, 10);
    }
  }
  ASSERT_GE(writer, 0) << "the program never opened the bank";
  fcntl(writer, F_SETFL, 0);

  // Three lines, then a pause: the program blocks reading the fourth.
  write_bank("Name the largest planet.\r\n\r\nWhich gas do plants take in?\r\n");
  EXPECT_TRUE(wait_until(
      s, [&] { return line_count_shown() >= 2; }, frame_wait_ms))
      << "row 4 stands without its count while the bank pauses\n"
      << screen_text(s);

  write_bank("\r\nWhat is the boiling point of water?\r\n\r\n");
  close(writer);
  writer = -1;
  ASSERT_TRUE(wait_row_equals(s, 5, "No. of questions per test?")) << screen_text(s);
  send_keys(s, "\x03");
  const PtyExit e = wait_exit(s);
  ASSERT_TRUE(e.ended);
  EXPECT_EQ(e.exit_status, 130);
  expect_terminal_given_back(s);
}

// Ctrl+C while the program waits on the bank, before any writer and while a writer says
// nothing: the run ends at once with 130 and the terminal as it was.
struct CtrlCDuringAWait : BlockedScreen, ::testing::WithParamInterface<bool> {};

TEST_P(CtrlCDuringAWait, EndsTheRunAndGivesTheTerminalBack) {
  const bool silent_writer = GetParam();
  const std::filesystem::path fifo = dir / "bank.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  PtyStart start;
  start.directory = dir;
  start_pty_session(s, start);
  ASSERT_TRUE(wait_row_equals(s, 3, bank_prompt)) << screen_text(s);
  send_keys(s, "bank.fifo\r");
  ASSERT_TRUE(wait_until(s, [&] { return !s.cursor_visible; }));
  if (silent_writer) {
    for (int tries = 0; writer < 0 && tries < 500; ++tries) {
      writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer < 0) pump_output(s, 10);
    }
    ASSERT_GE(writer, 0) << "the program never opened the bank";
  }
  pump_output(s, 100);
  send_keys(s, "\x03");
  const PtyExit e = wait_exit(s, 1000);
  ASSERT_TRUE(e.ended) << "Ctrl+C did not end the wait";
  EXPECT_EQ(e.exit_status, 130);
  expect_terminal_given_back(s);
}

INSTANTIATE_TEST_SUITE_P(Writers, CtrlCDuringAWait, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "SilentWriter" : "NoWriter");
});

}  // namespace
}  // namespace vornex
