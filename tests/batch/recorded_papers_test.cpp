// Whole runs with the clock held still give exactly the papers and screens recorded from
// the first, straightforward build (work files read through to their ends, selection by
// whole passes of pairwise comparisons, every write straight to the file): the faster
// methods must not change a byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

const fs::path fixtures = fs::path(VORNEX_SOURCE_DIR) / "tests" / "batch" / "fixtures";

// libfaketime holds the clock at one moment, so every paper of a run starts in one tick.
std::string faketime_library() {
  for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/faketime/libfaketime.so.1"}) {
    if (fs::exists(path)) return path;
  }
  return {};
}

struct RecordedRun {
  const char* name;
  fs::path bank;
  const char* questions_per_test;
  const char* tests;
  const char* screen_count;  // row 4's line count
};

void PrintTo(const RecordedRun& run, std::ostream* os) {
  *os << run.name;
}

class RecordedPapers : public ::testing::TestWithParam<RecordedRun> {};

TEST_P(RecordedPapers, AreWrittenAgainByteForByte) {
  const RecordedRun& c = GetParam();
  const std::string library = faketime_library();
  if (library.empty()) GTEST_SKIP() << "libfaketime is not installed (Debian package faketime)";
  const fs::path dir = make_temp_dir();
  const std::string bank_name = c.bank.filename().string();
  const std::string out_name = std::string(c.name) + ".out";
  write_file_bytes(dir / bank_name, read_file_bytes(c.bank));

  ProgramRun run;
  run.directory = dir;
  run.environment = {"LD_PRELOAD=" + library, "FAKETIME=2026-12-22 10:15:30",
                     "DONT_FAKE_MONOTONIC=1", "TZ=UTC",
                     // A sanitizer build wants its runtime first; the preload comes first.
                     "ASAN_OPTIONS=verify_asan_link_order=0"};
  run.input = bank_name + "\n" + c.questions_per_test + "\n" + c.tests + "\n" + out_name + "\n";
  const ProgramResult result = run_program(run);
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find(std::string("Processing line:    ") + c.screen_count + "\n"),
            std::string::npos)
      << result.output;
  EXPECT_TRUE(read_file_bytes(dir / out_name) == read_file_bytes(fixtures / out_name))
      << out_name << " differs from the recorded papers";
  remove_temp_dir(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Banks, RecordedPapers,
    ::testing::Values(
        // Every paper holds every question: the selection's longest tail of redraws.
        RecordedRun{"earth-science", fs::path(VORNEX_SOURCE_DIR) / "examples" / "earth-science.txt",
                    "40", "3", "90"},
        RecordedRun{"generated-bank", fixtures / "generated-bank.txt", "80", "3", "1199"},
        // Mixed line ends, empty questions, a long line, a tab, no line end at the end.
        RecordedRun{"odd-bank", fixtures / "odd-bank.txt", "6", "2", "15"}),
    [](const auto& info) {
      std::string name = info.param.name;
      std::erase(name, '-');
      return name;
    });

}  // namespace
}  // namespace vornex
