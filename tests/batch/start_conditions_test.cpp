// What the program may find when it starts: standard input, output or error closed by the
// caller, and a memory limit about as small as the program's start-up needs, with or without
// options. No file of the run may take the place of a closed standard descriptor, and memory
// that runs out ends the run with its own status and message, never with an abort.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

const std::string bank = "Q one\r\n\r\nQ two\r\n\r\n\r\n";

std::string padded80(std::string text) {
  text.resize(80, ' ');
  return text;
}

// The program started by a shell that first closes or redirects as `redirections` say.
ProgramResult run_through_shell(const fs::path& dir, const std::string& redirections,
                                const std::string& keys) {
  ProgramRun r;
  r.program = "/bin/sh";
  r.arguments = {"-c", "exec \"$0\" " + redirections, VORNEX_BINARY};
  r.directory = dir;
  r.input = keys;
  return run_program(r);
}

struct ClosedCase {
  const char* name;
  const char* redirections;
  int status;
  bool work_files;  // the run got as far as its work files
};

void PrintTo(const ClosedCase& c, std::ostream* os) {
  *os << c.name;
}

class ClosedStandardDescriptor : public ::testing::TestWithParam<ClosedCase> {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    write_file_bytes(dir_ / "bank.txt", bank);
  }
  void TearDown() override { remove_temp_dir(dir_); }
  fs::path dir_;
};

// A run that fails once its work files are made (its output is refused with 70): the work
// files hold the work data and nothing of the screen.
TEST_P(ClosedStandardDescriptor, NoWorkFileTakesItsPlace) {
  const ClosedCase& c = GetParam();
  const ProgramResult r = run_through_shell(dir_, c.redirections, "bank.txt\n1\n1\nKOVLAB1.DAT\n");
  EXPECT_EQ(r.exit_status, c.status) << r.output << r.errors;
  EXPECT_EQ(file_exists(dir_ / "KOVLAB1.DAT"), c.work_files);
  if (c.work_files) {
    EXPECT_EQ(read_file_bytes(dir_ / "KOVLAB1.DAT"), padded80("Q one") + padded80("Q two"));
    const std::string index = read_file_bytes(dir_ / "KOVLAB1.IDX");
    EXPECT_EQ(index.size() % 8, 0u);
    EXPECT_EQ(index.find("Vornex"), std::string::npos);
  }
}

const ClosedCase closed_cases[] = {
    {"StandardOutput", ">&-", 70, true},
    {"StandardError", "2>&-", 70, true},
    // No keys can come: the input ends at the first prompt, before any work file.
    {"StandardInput", "<&-", 130, false},
    {"AllThree", "<&- >&- 2>&-", 130, false},
};

INSTANTIATE_TEST_SUITE_P(Descriptors, ClosedStandardDescriptor, ::testing::ValuesIn(closed_cases),
                         [](const auto& info) { return std::string(info.param.name); });

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// A whole run under `ulimit -v kib`: one paper of all the questions of a bank of 3,000.
ProgramResult run_limited(const fs::path& dir, int kib) {
  ProgramRun r;
  r.program = "/bin/sh";
  r.arguments = {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\"", VORNEX_BINARY};
  r.directory = dir;
  r.input = "bank.txt\n3000\n1\nout.txt\n";
  fs::remove(dir / "KOVLAB1.DAT");
  fs::remove(dir / "KOVLAB1.IDX");
  fs::remove(dir / "out.txt");
  return run_program(r);
}

// From the smallest limit at which the program can be loaded at all to a little above
// the smallest at which the whole run gets through: every run ends with 0, 1 ("Program too
// big" at start-up) or 7 (its one line, on the screen or on standard error), or the system's
// loader refuses to start it (127); never a signal.
TEST(MemoryLimit, NeverAborts) {
  VORNEX_NEEDS_LINUX("resource limits (ulimit)");
  if (sanitized) GTEST_SKIP() << "the sanitizers' shadow memory needs no address space limit";
  const fs::path dir = make_temp_dir();
  std::string questions;
  for (int q = 1; q <= 3000; ++q) questions += "Question " + std::to_string(q) + "\r\n\r\n";
  write_file_bytes(dir / "bank.txt", questions);
  // The smallest limit that lets the whole run through, by halving the range.
  int low = 1024;
  int high = 262144;
  ASSERT_EQ(run_limited(dir, high).exit_status, 0);
  while (high - low > 16) {
    const int middle = (low + high) / 2;
    (run_limited(dir, middle).exit_status == 0 ? high : low) = middle;
  }
  for (int kib = high - 1024; kib <= high + 256; kib += 8) {
    const ProgramResult r = run_limited(dir, kib);
    ASSERT_EQ(r.signal, 0) << "ulimit -v " << kib << "\n" << r.output << r.errors;
    const int s = r.exit_status;
    EXPECT_TRUE(s == 0 || s == 1 || s == 7 || s == 127) << "ulimit -v " << kib << ": " << s;
    if (s == 1) {
      EXPECT_EQ(r.output, "Program too big") << kib;
    }
    if (s == 7) {
      const bool said = r.errors == "vornex: out of memory (Error 7)\n" ||
                        r.output.find("Error No. is: 7") != std::string::npos;
      EXPECT_TRUE(said) << kib << "\n" << r.output << r.errors;
    }
  }
  remove_temp_dir(dir);
}

// The program under an address space limit of `kib`, with `arguments`, no input, in `dir`.
ProgramResult run_with_limit(const fs::path& dir, int kib,
                             const std::vector<std::string>& arguments) {
  ProgramRun r;
  r.program = "/usr/bin/prlimit";
  r.arguments = {"--as=" + std::to_string(kib * 1024), VORNEX_BINARY};
  r.arguments.insert(r.arguments.end(), arguments.begin(), arguments.end());
  r.directory = dir;
  fs::remove(dir / "KOVLAB1.DAT");
  fs::remove(dir / "KOVLAB1.IDX");
  fs::remove(dir / "out.txt");
  return run_program(r);
}

struct LimitCase {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

class MemoryLimitWithOptions : public ::testing::TestWithParam<LimitCase> {};

// From the smallest limit at which the program is loaded at all, 64 limits a page apart and
// then coarser ones up to where it has all it needs: every end is the program's own, its
// normal result (0), "Program too big" (1) or error 7, however the command line reads; never
// a signal. The system's loader may still refuse to start it (127).
TEST_P(MemoryLimitWithOptions, NeverAborts) {
  VORNEX_NEEDS_LINUX("resource limits (prlimit)");
  if (sanitized) GTEST_SKIP() << "the sanitizers' shadow memory needs no address space limit";
  if (VORNEX_EMULATED) GTEST_SKIP() << "the limit would hold the emulator too";
  const fs::path dir = make_temp_dir();
  write_file_bytes(dir / "bank.txt", bank);
  const std::vector<std::string>& arguments = GetParam().arguments;
  // The smallest limit that the loader takes, by halving the range.
  int low = 1024;
  int high = 262144;
  ASSERT_EQ(run_with_limit(dir, high, arguments).exit_status, 0);
  while (high - low > 4) {
    const int middle = (low + high) / 2;
    (run_with_limit(dir, middle, arguments).exit_status != 127 ? high : low) = middle;
  }
  std::vector<int> limits;
  for (int step = 0; step < 64; ++step) limits.push_back(high + 4 * step);
  for (int kib = high + 256; kib <= high + 8192; kib += 256) limits.push_back(kib);
  for (const int kib : limits) {
    const ProgramResult r = run_with_limit(dir, kib, arguments);
    ASSERT_EQ(r.signal, 0) << "--as " << kib << " KiB\n" << r.output << r.errors;
    const int s = r.exit_status;
    EXPECT_TRUE(s == 0 || s == 1 || s == 7 || s == 127) << "--as " << kib << " KiB: " << s;
    if (s == 1) {
      EXPECT_EQ(r.output, "Program too big") << kib;
    }
    if (s == 7) {
      const bool said = r.errors.find("Error 7") != std::string::npos ||
                        r.output.find("Error No. is: 7") != std::string::npos;
      EXPECT_TRUE(said) << kib << "\n" << r.output << r.errors;
    }
  }
  remove_temp_dir(dir);
}

const LimitCase limit_cases[] = {
    {"Help", {"--help"}},
    {"Check", {"--check", "bank.txt"}},
    {"RunWithEveryOption",
     {"-b", "bank.txt", "-q", "1", "-n", "2", "-o", "out.txt", "--seed", "5", "--wait"}},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, MemoryLimitWithOptions, ::testing::ValuesIn(limit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornex
