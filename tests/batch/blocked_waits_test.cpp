// A break while the run waits for a slow bank: a FIFO that no program has opened for
// writing yet, or one whose writer says nothing. Each break signal ends the run promptly
// (the deadline is generous: a run that ignores the signal waits for ever) with 130, and
// leaves no work file behind, as none was needed yet.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

// Whether process `pid` sleeps in the kernel (in an open, a poll or a read).
bool is_waiting(pid_t pid) {
  const std::string stat = read_file_bytes("/proc/" + std::to_string(pid) + "/stat");
  const auto after_name = stat.rfind(')');
  return after_name != std::string::npos && after_name + 2 < stat.size() &&
         stat[after_name + 2] == 'S';
}

struct WaitCase {
  const char* name;
  bool writer;  // a writer holds the FIFO open and writes nothing
  int signal;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << c.name;
}

class BreakDuringAWait : public ::testing::TestWithParam<WaitCase> {
 protected:
  void SetUp() override { dir_ = make_temp_dir(); }
  void TearDown() override {
    if (writer_ >= 0) ::close(writer_);
    remove_temp_dir(dir_);
  }
  fs::path dir_;
  int writer_ = -1;
};

TEST_P(BreakDuringAWait, EndsTheRunWith130) {
  VORNEX_NEEDS_LINUX("Unix signals");
  const WaitCase& c = GetParam();
  ASSERT_EQ(::mkfifo((dir_ / "bank").c_str(), 0600), 0);
  RunningProgram child;
  ProgramRun r;
  r.directory = dir_;
  r.input = "bank\n";
  r.timeout_ms = 10'000;
  start_program(child, r);
  write_input(child, "");
  if (c.writer) {
    // Opened once the program has opened its end, then held silent.
    const int until = monotonic_now_ms() + 5000;
    while ((writer_ = ::open((dir_ / "bank").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
           monotonic_now_ms() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(writer_, 0) << "the program never opened its bank";
  }
  ASSERT_TRUE(wait_input_taken(child));
  const int until = monotonic_now_ms() + 5000;
  while (!is_waiting(child.pid) && monotonic_now_ms() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int sent = monotonic_now_ms();
  send_signal(child, c.signal);
  const ProgramResult result = finish_program(child);
  const int took = monotonic_now_ms() - sent;
  ASSERT_FALSE(result.timed_out) << "the break did not end the wait";
  EXPECT_EQ(result.exit_status, 130) << result.output;
  EXPECT_LT(took, 1000);
  EXPECT_EQ(result.output, banner_row + "\n\n" + bank_prompt + "bank\n");
  EXPECT_FALSE(file_exists(dir_ / "KOVLAB1.DAT"));
  EXPECT_FALSE(file_exists(dir_ / "KOVLAB1.IDX"));
}

const WaitCase wait_cases[] = {
    {"NoWriterSigint", false, SIGINT},    {"NoWriterSigterm", false, SIGTERM},
    {"NoWriterSighup", false, SIGHUP},    {"NoWriterSigquit", false, SIGQUIT},
    {"SilentWriterSigint", true, SIGINT}, {"SilentWriterSigterm", true, SIGTERM},
    {"SilentWriterSighup", true, SIGHUP}, {"SilentWriterSigquit", true, SIGQUIT},
};

INSTANTIATE_TEST_SUITE_P(Waits, BreakDuringAWait, ::testing::ValuesIn(wait_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornex
