// --wait: where a run would end with 70 because another run works in its folder or writes
// its output file, it waits for that run to end, says so once on standard error, and then
// goes on. Two real runs: both end normally, each with its own papers.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/paper_numbers.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

bool wait_for(const std::function<bool()>& holds, int timeout_ms = 10000) {
  const int until = monotonic_now_ms() + timeout_ms;
  while (!holds()) {
    if (monotonic_now_ms() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The process's state letter from /proc: 'T' stopped, 'S' sleeping, ...; 0 when gone.
char state_of(pid_t pid) {
  const fs::path stat = "/proc/" + std::to_string(pid) + "/stat";
  if (!file_exists(stat)) return 0;
  const std::string text = read_file_bytes(stat);
  const auto after_name = text.rfind(')');
  return after_name != std::string::npos && after_name + 2 < text.size() ? text[after_name + 2] : 0;
}

std::vector<int> one_to(int n) {
  std::vector<int> numbers;
  for (int i = 1; i <= n; ++i) numbers.push_back(i);
  return numbers;
}

std::string bank_of(int questions) {
  std::string bank;
  for (int i = 1; i <= questions; ++i) bank += "Question " + std::to_string(i) + "\n\n";
  return bank + "\n";
}

class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir(); }
  void TearDown() override {
    for (RunningProgram* run : {&first_, &second_}) {
      if (run->pid > 0) {
        ::kill(run->pid, SIGKILL);
        finish_program(*run);
      }
    }
    remove_temp_dir(dir_);
  }

  // The second run has said it waits and is still waiting, a while later.
  void expect_second_waits() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const char state = state_of(second_.pid);
    // A Windows program under Wine may be seen in a call to Wine's server, uninterruptible.
    const bool in_wine_server = windows_program && state == 'D';
    EXPECT_TRUE(state == 'S' || state == 'R' || in_wine_server)
        << "the second run did not wait: " << state;
  }

  fs::path dir_;
  RunningProgram first_;
  RunningProgram second_;
};

TEST_F(WaitTest, InTheFolderOfAnotherRun) {
  write_file_bytes(dir_ / "bank.txt", bank_of(5));
  ProgramRun first;
  first.directory = dir_;
  first.input = "bank.txt\n";  // the rest comes once the second run waits
  start_program(first_, first);
  ASSERT_TRUE(wait_input_taken(first_));
  // The folder is the first run's from the bank's opening on; the index file comes after.
  ASSERT_TRUE(wait_for([&] { return file_exists(dir_ / "KOVLAB1.IDX"); }));

  ProgramRun second;
  second.directory = dir_;
  second.arguments = {"--wait", "-b", "bank.txt", "-q", "2", "-n", "2", "-o", "second.txt"};
  start_program(second_, second);
  expect_second_waits();

  write_input(first_, "1\n3\nfirst.txt\n");
  const ProgramResult a = finish_program(first_);
  EXPECT_EQ(a.exit_status, 0) << a.output;
  EXPECT_EQ(a.errors, "");
  const ProgramResult b = finish_program(second_);
  EXPECT_EQ(b.exit_status, 0) << b.output;
  EXPECT_EQ(b.errors, "vornex: another run is working in this folder; waiting for it to end\n");
  EXPECT_NE(b.output.find("Program Ended"), std::string::npos) << b.output;

  EXPECT_EQ(paper_numbers(read_file_bytes(dir_ / "first.txt")), one_to(3));
  EXPECT_EQ(paper_numbers(read_file_bytes(dir_ / "second.txt")), one_to(2));
  EXPECT_FALSE(file_exists(dir_ / "KOVLAB1.DAT"));
  EXPECT_FALSE(file_exists(dir_ / "KOVLAB1.IDX"));
}

// A break (SIGINT, as Ctrl+C sends it, or SIGTERM) ends a run that waits: 130 at once,
// nothing made, and the run it waited for goes on undisturbed.
TEST_F(WaitTest, ABreakEndsTheWait) {
  VORNEX_NEEDS_LINUX("Unix signals");
  write_file_bytes(dir_ / "bank.txt", bank_of(5));
  ProgramRun first;
  first.directory = dir_;
  first.input = "bank.txt\n";
  start_program(first_, first);
  ASSERT_TRUE(wait_input_taken(first_));
  ASSERT_TRUE(wait_for([&] { return file_exists(dir_ / "KOVLAB1.IDX"); }));

  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    ProgramRun second;
    second.directory = dir_;
    second.arguments = {"--wait", "-b", "bank.txt", "-q", "2", "-n", "2", "-o", "second.txt"};
    second.timeout_ms = 5000;  // the first run never ends while the second is there
    start_program(second_, second);
    expect_second_waits();
    send_signal(second_, signal);
    const ProgramResult b = finish_program(second_);
    EXPECT_FALSE(b.timed_out) << "the break did not end the wait";
    EXPECT_EQ(b.exit_status, 130) << b.output;
    EXPECT_EQ(b.errors, "vornex: another run is working in this folder; waiting for it to end\n");
    EXPECT_FALSE(file_exists(dir_ / "second.txt"));
  }

  write_input(first_, "1\n3\nfirst.txt\n");
  const ProgramResult a = finish_program(first_);
  EXPECT_EQ(a.exit_status, 0) << a.output;
  EXPECT_EQ(paper_numbers(read_file_bytes(dir_ / "first.txt")), one_to(3));
}

TEST_F(WaitTest, OnTheOutputFileOfAnotherRun) {
  for (const char* folder : {"first", "second"}) {
    fs::create_directory(dir_ / folder);
    write_file_bytes(dir_ / folder / "bank.txt", bank_of(50));
  }
  const std::string output = (dir_ / "papers.txt").string();
  constexpr int first_papers = 3000;
  ProgramRun first;
  first.directory = dir_ / "first";
  first.arguments = {"-b", "bank.txt", "-q", "50", "-n", std::to_string(first_papers),
                     "-o", output};
  // Under Wine each record read is a call to Wine's server: these papers take it half a
  // minute or more on a busy machine.
  if (windows_program) first.timeout_ms = 120'000;
  start_program(first_, first);
  // Held while it writes its papers, the output file's lock taken.
  ASSERT_TRUE(wait_for([&] { return file_exists(output) && fs::file_size(output) > 0; }, 10000));
  ::kill(first_.pid, SIGSTOP);
  ASSERT_TRUE(wait_for([&] { return state_of(first_.pid) == 'T'; }));

  ProgramRun second;
  second.directory = dir_ / "second";
  second.arguments = {"-w", "-b", "bank.txt", "-q", "3", "-n", "4", "-o", output};
  second.timeout_ms = first.timeout_ms;
  start_program(second_, second);
  expect_second_waits();

  ::kill(first_.pid, SIGCONT);
  const ProgramResult a = finish_program(first_);
  EXPECT_EQ(a.exit_status, 0) << a.output;
  const ProgramResult b = finish_program(second_);
  EXPECT_EQ(b.exit_status, 0) << b.output;
  EXPECT_EQ(b.errors, "vornex: another run is writing the output file; waiting for it to end\n");

  // The first run's papers whole, then the second's.
  std::vector<int> expected = one_to(first_papers);
  const std::vector<int> then = one_to(4);
  expected.insert(expected.end(), then.begin(), then.end());
  EXPECT_EQ(paper_numbers(read_file_bytes(output)), expected);
}

// A run that waited for the output reopens it afresh under the lock; the close of its
// first handle that the system refuses ends the run with that close's error, before it
// writes a paper, and the other run's papers stay whole.
TEST_F(WaitTest, AFailedCloseBeforeTheWaitedOutputIsReopenedIsReported) {
  VORNEX_NEEDS_FAULT("close");
  VORNEX_NEEDS_LINUX("Unix signals");
  for (const char* folder : {"first", "second"}) {
    fs::create_directory(dir_ / folder);
    write_file_bytes(dir_ / folder / "bank.txt", bank_of(50));
  }
  const std::string output = (dir_ / "papers.txt").string();
  const fs::path log = dir_ / "closes.log";
  ProgramRun first;
  first.directory = dir_ / "first";
  first.arguments = {"-b", "bank.txt", "-q", "50", "-n", "1000", "-o", output};
  start_program(first_, first);
  ASSERT_TRUE(wait_for([&] { return file_exists(output) && fs::file_size(output) > 0; }, 10000));
  ::kill(first_.pid, SIGSTOP);
  ASSERT_TRUE(wait_for([&] { return state_of(first_.pid) == 'T'; }));

  ProgramRun second;
  second.directory = dir_ / "second";
  second.arguments = {"-w", "-b", "bank.txt", "-q", "3", "-n", "4", "-o", output};
  second.environment = {"LD_PRELOAD=" VORNEX_FAULT_SHIM,
                        "ASAN_OPTIONS=verify_asan_link_order=0",
                        "VORNEX_FAULT_CALL=close",
                        "VORNEX_FAULT_FILE=/papers.txt",
                        "VORNEX_FAULT_NTH=1",
                        "VORNEX_FAULT_ERRNO=" + std::to_string(EIO),
                        "VORNEX_FAULT_LOG=" + log.string()};
  start_program(second_, second);
  expect_second_waits();
  // Nothing of the output is closed while the run waits.
  EXPECT_FALSE(file_exists(log) && read_file_bytes(log).find("papers.txt") != std::string::npos);

  ::kill(first_.pid, SIGCONT);
  const ProgramResult a = finish_program(first_);
  EXPECT_EQ(a.exit_status, 0) << a.output;
  const ProgramResult b = finish_program(second_);
  EXPECT_EQ(b.exit_status, 57) << b.output;
  EXPECT_NE(read_file_bytes(log).find("papers.txt failed"), std::string::npos)
      << read_file_bytes(log);
  EXPECT_EQ(paper_numbers(read_file_bytes(output)), one_to(1000));
}

// What stands under a work file's name and is no run's work file (a FIFO, a folder) is not
// waited for: no run's end would take it away. The run ends with 70 and says why.
TEST_F(WaitTest, SomethingInTheWayIsNotWaitedFor) {
  write_file_bytes(dir_ / "bank.txt", bank_of(2));
  ASSERT_EQ(::mkfifo((dir_ / "KOVLAB1.DAT").c_str(), 0600), 0);
  ProgramRun r;
  r.directory = dir_;
  r.arguments = {"--wait", "-b", "bank.txt", "-q", "1", "-n", "1", "-o", "out.txt"};
  const ProgramResult result = run_program(r);
  EXPECT_EQ(result.exit_status, 70) << result.output;
  // Then the line that tells a script why the run failed.
  EXPECT_TRUE(result.errors.starts_with(
      "vornex: KOVLAB1.DAT is in the way and is no run's work file; waiting cannot help\n"
      "vornex: error 70: KOVLAB1.DAT "))
      << result.errors;
}

// A work file left over by an ended run whose lock fails for a reason of its own (an
// input/output error, not another run's lock) is not waited for, as if another run held
// it, forever: the run ends as it does without --wait. The folder's lock is the run's first
// flock, the left-over file's the second.
TEST_F(WaitTest, ALeftOverFileWhoseLockFailsIsNotWaitedFor) {
  VORNEX_NEEDS_FAULT("flock");
  write_file_bytes(dir_ / "bank.txt", bank_of(2));
  write_file_bytes(dir_ / "KOVLAB1.DAT", "an ended run's\r\n");
  ProgramRun r;
  r.directory = dir_;
  r.arguments = {"--wait", "-b", "bank.txt", "-q", "1", "-n", "1", "-o", "out.txt"};
  r.environment = {"LD_PRELOAD=" VORNEX_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
                   "VORNEX_FAULT_CALL=flock", "VORNEX_FAULT_NTH=2",
                   "VORNEX_FAULT_ERRNO=" + std::to_string(EIO)};
  r.timeout_ms = 5000;
  const ProgramResult waited = run_program(r);
  EXPECT_FALSE(waited.timed_out) << "the run waited for a lock nobody holds";
  r.arguments.erase(r.arguments.begin());
  const ProgramResult unwaited = run_program(r);
  EXPECT_EQ(waited.exit_status, unwaited.exit_status) << waited.errors;
  EXPECT_EQ(waited.exit_status, 70) << waited.errors;
  EXPECT_TRUE(file_exists(dir_ / "KOVLAB1.DAT"));
}

// Where the folder cannot be locked (a folder of mode 0333 that an ordinary user cannot
// open to lock, or flock refused as on some network file systems), runs with --wait still
// take turns: a work file that another run created in the moment between two waits sends a
// run back to waiting, never to 70. Eight runs started at once, each with its own output.
struct UnlockableFolderCase {
  const char* name;
  bool as_nobody_in_0333;
  std::vector<std::string> environment;
};

class UnlockableFolder : public WaitTest,
                         public ::testing::WithParamInterface<UnlockableFolderCase> {};

TEST_P(UnlockableFolder, EightRunsAtOnceAllEndNormally) {
  const UnlockableFolderCase& c = GetParam();
  if (c.as_nobody_in_0333) {
    VORNEX_NEEDS_LINUX("another user (setpriv)");
  } else {
    VORNEX_NEEDS_FAULT("flock");
  }
  const fs::path folder = dir_ / "shared";
  fs::create_directory(folder);
  write_file_bytes(dir_ / "bank.txt", bank_of(40));
  ProgramRun how;
  how.environment = c.environment;
  std::vector<std::string> program = {VORNEX_BINARY};
  if (c.as_nobody_in_0333) {
    if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root (CI has it)";
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(dir_ / "bank.txt", fs::perms::all);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec |
                                fs::perms::group_write | fs::perms::group_exec |
                                fs::perms::others_write | fs::perms::others_exec);
    how.program = "/usr/bin/setpriv";
    program = {"--reuid=65534", "--regid=65534", "--clear-groups", VORNEX_BINARY};
  }
  constexpr int runs = 8;
  constexpr int papers = 20;
  std::vector<RunningProgram> children(runs);
  for (int i = 0; i < runs; ++i) {
    ProgramRun r = how;
    r.directory = folder;
    r.arguments = program;
    if (!c.as_nobody_in_0333) r.arguments.clear();
    const std::vector<std::string> options = {"--wait",
                                              "-b",
                                              "../bank.txt",
                                              "-q",
                                              "10",
                                              "-n",
                                              std::to_string(papers),
                                              "-o",
                                              "out" + std::to_string(i) + ".txt"};
    r.arguments.insert(r.arguments.end(), options.begin(), options.end());
    r.timeout_ms = 60'000;
    start_program(children[i], r);
  }
  for (int i = 0; i < runs; ++i) {
    SCOPED_TRACE(i);
    const ProgramResult result = finish_program(children[i]);
    EXPECT_EQ(result.exit_status, 0) << result.errors << result.output;
    // However often a run goes back to waiting, it says so once.
    if (!result.errors.empty()) {
      EXPECT_EQ(result.errors,
                "vornex: another run is working in this folder; waiting for it to end\n");
    }
    const fs::path out = folder / ("out" + std::to_string(i) + ".txt");
    ASSERT_TRUE(file_exists(out));
    EXPECT_EQ(paper_numbers(read_file_bytes(out)), one_to(papers));
  }
  EXPECT_FALSE(file_exists(folder / "KOVLAB1.DAT"));
  EXPECT_FALSE(file_exists(folder / "KOVLAB1.IDX"));
}

const UnlockableFolderCase unlockable_cases[] = {
    {"FolderOfMode0333", true, {}},
    {"FlockRefused",
     false,
     {std::string("LD_PRELOAD=") + VORNEX_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
      "VORNEX_FAULT_CALL=flock", "VORNEX_FAULT_NTH=1",
      "VORNEX_FAULT_ERRNO=" + std::to_string(ENOLCK)}},
};

INSTANTIATE_TEST_SUITE_P(Wait, UnlockableFolder, ::testing::ValuesIn(unlockable_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornex
