// Blocks reserved ahead of a growing file never change what a full disk leaves behind: a run
// on a small tmpfs ends with the same status, the same screen and the same bytes in every
// file as the same run on a file system that cannot reserve blocks at all, where every
// write that needs a new block goes out at once. The disk fills at different moments:
// while the work files are written, while the papers are written, or not at all, though it
// would with the reservations kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_fixture.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tmpfs_mount.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

// Twelve thousand questions of two lines: 469 pages of work data, 24 of index. All
// questions are alike, so the papers do not depend on the clock's draw. A wide bank has
// blanks past the 80th character of each second line, which no work file keeps: the same
// work files and papers from a bank of more than a megabyte, which makes the work files
// reserve from their first write.
std::string alike_questions_bank(bool wide) {
  const std::string second_line = wide ? "Explain." + std::string(92, ' ') : "Explain.";
  std::string bank;
  for (int i = 0; i < 12000; ++i)
    bank += "What is the mass of the Earth?\r\n" + second_line + "\r\n\r\n";
  return bank + "\r\n";
}

struct ReservationCase {
  const char* name;
  int pages;        // the tmpfs the run's folder is on
  int exit_status;  // of both runs
  bool wide_bank = false;
};

void PrintTo(const ReservationCase& c, std::ostream* os) {
  *os << c.name;
}

class BlockReservationTest : public BatchRunTest,
                             public ::testing::WithParamInterface<ReservationCase> {
 protected:
  void TearDown() override {
    for (TmpfsMount& disk : disks_) unmount_tmpfs(disk);
    BatchRunTest::TearDown();
  }

  struct Outcome {
    ProgramResult result;
    struct File {
      std::string name;
      std::string bytes;
      long long blocks = 0;  // what it takes on the disk
      bool operator<(const File& other) const { return name < other.name; }
    };
    std::vector<File> files;  // by name
  };

  // One whole run on a fresh tmpfs of `pages`; `environment` added to the program's.
  Outcome run_on_disk(const std::string& name, int pages, std::vector<std::string> environment) {
    disks_.emplace_back();
    const std::string why = mount_tmpfs(disks_.back(), dir_ / name, pages);
    if (!why.empty()) {
      skipped_ = why;
      return {};
    }
    ProgramRun r;
    r.directory = dir_ / name;
    r.input = "../bank.txt\n12000\n1\nout.txt\n";
    r.environment = std::move(environment);
    r.timeout_ms = 60'000;
    Outcome outcome{run_program(r), {}};
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / name)) {
      struct stat st {};
      ::stat(entry.path().c_str(), &st);
      outcome.files.push_back({entry.path().filename().string(), read_file_bytes(entry.path()),
                               static_cast<long long>(st.st_blocks)});
    }
    std::sort(outcome.files.begin(), outcome.files.end());
    return outcome;
  }

  std::vector<TmpfsMount> disks_;
  std::string skipped_;
};

TEST_P(BlockReservationTest, AFullDiskLeavesWhatItLeavesWithoutThem) {
  VORNEX_NEEDS_FAULT("fallocate");
  const ReservationCase& c = GetParam();
  write_file_bytes(at("bank.txt"), alike_questions_bank(c.wide_bank));
  const Outcome reserving = run_on_disk("reserving", c.pages, {});
  if (!skipped_.empty()) GTEST_SKIP() << skipped_;
  // The first reservation fails as on a file system that has none, and none is tried again.
  const Outcome unreserved =
      run_on_disk("unreserved", c.pages,
                  {std::string("LD_PRELOAD=") + VORNEX_FAULT_SHIM,
                   "ASAN_OPTIONS=verify_asan_link_order=0", "VORNEX_FAULT_CALL=fallocate",
                   "VORNEX_FAULT_NTH=1", "VORNEX_FAULT_ERRNO=" + std::to_string(EOPNOTSUPP)});
  EXPECT_EQ(unreserved.result.exit_status, c.exit_status) << unreserved.result.errors;
  EXPECT_EQ(reserving.result.exit_status, unreserved.result.exit_status);
  EXPECT_EQ(reserving.result.output, unreserved.result.output);
  ASSERT_EQ(reserving.files.size(), unreserved.files.size());
  for (std::size_t i = 0; i < reserving.files.size(); ++i) {
    const auto& file = reserving.files[i];
    const auto& expected = unreserved.files[i];
    SCOPED_TRACE(file.name);
    EXPECT_EQ(file.name, expected.name);
    // Compared by size first, so that a difference does not print megabytes.
    ASSERT_EQ(file.bytes.size(), expected.bytes.size());
    EXPECT_TRUE(file.bytes == expected.bytes);
    // No reserved block outlives the run.
    EXPECT_EQ(file.blocks, expected.blocks);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockReservationTest,
    ::testing::Values(
        // The work data file's first reservation is made; the index file's is not.
        ReservationCase{"FullWhileIndexing", 300, 61},
        // Both work files reserve; the data file's second reservation finds no room, and
        // the index file's unused blocks must come back for the data to have them.
        ReservationCase{"ReservedBlocksComeBackForAnotherFile", 600, 61},
        // The work files fit; the output cannot reserve, and its writes fill the disk.
        ReservationCase{"FullWhileWritingPapers", 800, 61},
        // Everything fits, though the output's last reservation is refused.
        ReservationCase{"FitsWithTheLastReservationRefused", 1100, 0},
        // The same from a bank of more than a megabyte: both work files reserve from their
        // first write.
        ReservationCase{"FullWhileIndexingAWideBank", 300, 61, true},
        ReservationCase{"FullWhileIndexingAWideBankLater", 600, 61, true},
        ReservationCase{"FitsFromAWideBank", 1100, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornex
