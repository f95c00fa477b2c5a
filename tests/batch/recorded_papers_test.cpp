// Whole runs with the clock held still give exactly the papers and screens recorded from
// the first, straightforward build (work files read through to their ends, selection by
// whole passes of pairwise comparisons, every write straight to the file): the faster
// methods must not change a byte, and neither may the machine. The clock is held with
// --seed at the tick of 10:15:30 (672365), and, where libfaketime works, by holding the
// real clock at that time of day: both give the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

const fs::path fixtures = fs::path(VORNEX_SOURCE_DIR) / "tests" / "batch" / "fixtures";

// libfaketime holds the clock at one moment, so every paper of a run starts in one tick.
// Under an emulator it would hold the emulator's clock, not the program's.
std::string faketime_library() {
  if (VORNEX_EMULATED) return {};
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

// Runs `c` in a fresh folder with `arguments` and `environment`; checks the screen and
// gives back the papers.
std::string run_recorded(const RecordedRun& c, std::vector<std::string> arguments,
                         std::vector<std::string> environment) {
  const fs::path dir = make_temp_dir();
  const std::string bank_name = c.bank.filename().string();
  const std::string out_name = std::string(c.name) + ".out";
  write_file_bytes(dir / bank_name, read_file_bytes(c.bank));

  ProgramRun run;
  run.arguments = std::move(arguments);
  run.directory = dir;
  run.environment = std::move(environment);
  run.input = bank_name + "\n" + c.questions_per_test + "\n" + c.tests + "\n" + out_name + "\n";
  run.timeout_ms = 60'000;  // an emulated machine is slower
  const ProgramResult result = run_program(run);
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find(std::string("Processing line:    ") + c.screen_count + "\n"),
            std::string::npos)
      << result.output;
  std::string papers = file_exists(dir / out_name) ? read_file_bytes(dir / out_name) : "";
  remove_temp_dir(dir);
  return papers;
}

std::string recorded_papers(const RecordedRun& c) {
  return read_file_bytes(fixtures / (std::string(c.name) + ".out"));
}

TEST_P(RecordedPapers, AreWrittenAgainByteForByteWithASeed) {
  const RecordedRun& c = GetParam();
  EXPECT_TRUE(run_recorded(c, {"--seed", "672365"}, {}) == recorded_papers(c))
      << c.name << ".out differs from the recorded papers";
}

TEST_P(RecordedPapers, AreWrittenAgainByteForByteWithTheClockHeldStill) {
  const RecordedRun& c = GetParam();
  const std::string library = faketime_library();
  if (library.empty()) GTEST_SKIP() << "libfaketime is not installed (Debian package faketime)";
  const std::vector<std::string> environment = {
      "LD_PRELOAD=" + library, "FAKETIME=2026-12-22 10:15:30", "DONT_FAKE_MONOTONIC=1", "TZ=UTC",
      // A sanitizer build wants its runtime first; the preload comes first.
      "ASAN_OPTIONS=verify_asan_link_order=0"};
  EXPECT_TRUE(run_recorded(c, {}, environment) == recorded_papers(c))
      << c.name << ".out differs from the recorded papers";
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
