// Signals the program was started with ignored stay ignored, as `nohup` and a shell without
// job control (for a job it starts in the background) leave SIGHUP, SIGINT and SIGQUIT: one
// that comes while the run indexes changes nothing, and the run ends well. SIGTERM ends the
// run with 130 however it was started, and a signal not ignored at the start still does.
//
// The bank is a FIFO that the test holds open with its first lines written, so the signal
// comes while the run indexes, however fast it is: the run has taken those lines and waits.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "support/batch_fixture.h"
#include "support/child_process.h"
#include "support/held_fifo.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

constexpr int question_count = 12'000;

// One line a question, with a blank line between two: 23,999 lines, about 310 KB, more than
// a pipe holds.
constexpr int line_count = 2 * question_count - 1;
std::string make_bank() {
  std::string bank = "Question 1\r\n";
  for (int q = 2; q <= question_count; ++q) bank += "\r\nQuestion " + std::to_string(q) + "\r\n";
  return bank;
}

struct IgnoreCase {
  const char* name;
  std::vector<int> ignored;  // at the start
  int sent;                  // while the run indexes
  bool ends_as_break;        // 130, else the run goes on to its papers
};

void PrintTo(const IgnoreCase& c, std::ostream* os) {
  *os << c.name;
}

const IgnoreCase ignore_cases[] = {
    // nohup
    {"SighupUnderNohup", {SIGHUP}, SIGHUP, false},
    // a background job of a shell without job control
    {"SigintInTheBackground", {SIGINT, SIGQUIT}, SIGINT, false},
    {"SigquitInTheBackground", {SIGINT, SIGQUIT}, SIGQUIT, false},
    {"SigtermIgnoredAtTheStartStillBreaks", {SIGHUP, SIGINT, SIGQUIT, SIGTERM}, SIGTERM, true},
    {"SigtermUnderNohupBreaks", {SIGHUP}, SIGTERM, true},
    // only the signals found ignored are left so
    {"SighupInTheBackgroundBreaks", {SIGINT, SIGQUIT}, SIGHUP, true},
    {"SighupNotIgnoredBreaks", {}, SIGHUP, true},
};

class InheritedIgnore : public BatchRunTest, public ::testing::WithParamInterface<IgnoreCase> {};

TEST_P(InheritedIgnore, WhileIndexing) {
  VORNEX_NEEDS_LINUX("Unix signals");
  const IgnoreCase& c = GetParam();
  const std::string bank = make_bank();
  const std::size_t first = bank.rfind("\r\n", 60'000) + 2;
  HeldFifo held_bank(at("bank.txt"), std::string_view(bank).substr(0, first));

  RunningProgram child;
  ProgramRun r;
  r.directory = dir_;
  r.ignored_signals = c.ignored;
  r.input = "bank.txt\n3\n2\npapers.txt\n";
  start_program(child, r);
  write_input(child, "");
  ASSERT_TRUE(wait_input_taken(child));
  // Indexing, and waiting for the rest of the bank.
  const int until = monotonic_now_ms() + 5000;
  while ((held_bank.unread() > 0 || !file_exists(at("KOVLAB1.DAT"))) &&
         monotonic_now_ms() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(held_bank.unread(), 0u) << "the run never took the bank's first lines";
  ASSERT_TRUE(file_exists(at("KOVLAB1.DAT")));
  send_signal(child, c.sent);

  if (c.ends_as_break) {
    const ProgramResult result = finish_program(child);
    held_bank.close();
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 130) << result.output;
    EXPECT_FALSE(file_exists(at("papers.txt")));
    return;
  }
  // Time for a signal that was not ignored to end the run, before the rest comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  held_bank.write(std::string_view(bank).substr(first));
  held_bank.close();
  const ProgramResult result = finish_program(child);
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.output;
  // Every line of the bank indexed.
  const std::size_t count = result.output.find("Processing line:");
  ASSERT_NE(count, std::string::npos) << result.output;
  EXPECT_EQ(result.output.substr(count, result.output.find('\n', count) - count),
            "Processing line:    " + std::to_string(line_count));
  EXPECT_NE(result.output.find("Program Ended"), std::string::npos) << result.output;
  const std::string papers = read_file_bytes(at("papers.txt"));
  EXPECT_NE(papers.find("Test Paper No.  2 "), std::string::npos);
  EXPECT_FALSE(file_exists(at("KOVLAB1.DAT")));
}

INSTANTIATE_TEST_SUITE_P(Signals, InheritedIgnore, ::testing::ValuesIn(ignore_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornex
