// Real disk faults under whole runs: a small tmpfs that fills up or turns read-only. Each
// case checks the error number, the screen the trap leaves, the exit status and the bytes
// of every file afterwards: nothing written before the fault may be lost or damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_fixture.h"
#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tmpfs_mount.h"
#include "support/wine_runs.h"
#include "support/work_file_bytes.h"

namespace vornex {
namespace {

// A write refused by a read-only mount is "write-protected" to Linux and to Windows on a
// write-protected medium, but "access denied" to Wine, which cannot tell them apart.
constexpr const char* read_only_disk = "a read-only mount as a write-protected medium";

const std::string trap_61 = trap_row(61) + "\n";
const std::string trap_70 = trap_row(70) + "\n";

// The screen of a run up to the end of the dialog, with `bank` and `output` as answered.
std::string screen_through_dialog(const std::string& count, const std::string& output) {
  return banner_row + "\n\n" + bank_prompt + "bank.txt\nProcessing line:    " + count + "\n" +
         questions_prompt + "1\n" + tests_prompt + "2\n" + output_prompt + output + "\n";
}

// One question of three lines; the bank's closing blank line is dropped.
const std::string one_question_bank = "Q line one\r\nQ line two\r\nQ line three\r\n\r\n";

class DiskFaultTest : public BatchRunTest {
 protected:
  void TearDown() override {
    unmount_tmpfs(disk_);
    BatchRunTest::TearDown();
  }

  // The tmpfs goes on dir_/disk; empty text when it is there.
  std::string mount_disk(int pages, int inodes = 0) {
    return mount_tmpfs(disk_, dir_ / "disk", pages, inodes);
  }

  TmpfsMount disk_;
};

// The disk fills while the indexer writes the work files, which live on the tmpfs (the
// current directory); the bank lies outside it.
struct IndexingFullCase {
  const char* name;
  std::string bank;
  int pages;
  std::string count_shown;  // the last line count on row 4 when the error comes
  std::string data_file;    // KOVLAB1.DAT afterwards
  std::string index_file;   // KOVLAB1.IDX afterwards; "-" when it must not exist
};

void PrintTo(const IndexingFullCase& c, std::ostream* os) {
  *os << c.name;
}

std::string numbered_lines(const std::string& prefix, int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i)
    text += prefix + (i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  return text;
}

std::string padded_lines(const std::string& prefix, int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += padded(prefix + (i < 10 ? "0" : "") + std::to_string(i));
  return text;
}

std::vector<IndexingFullCase> indexing_full_cases() {
  return {
      // Two pages: one for the work data file, one taken by the index file at the first
      // question. The data file then has room for 51 lines and 16 bytes: the bank's last
      // line (record 52) is cut there.
      {"WorkDataFileFillsAtTheLastLine", "A1\r\nA2\r\nA3\r\n\r\n" + numbered_lines("B", 4, 52), 2,
       "53",
       padded("A1") + padded("A2") + padded("A3") + padded_lines("B", 4, 51) +
           padded("B52").substr(0, 16),
       index_record(1, 3)},
      // One page: 51 lines (4,080 bytes) fill it, and the first index record finds no room.
      {"WorkIndexFileFindsNoRoom", numbered_lines("A", 1, 51) + "\r\nB\r\n\r\n", 1, "52",
       padded_lines("A", 1, 51), ""},
      // No room at all: the data file is created, but the bank's one line does not fit.
      {"FirstLineFindsNoRoom", "A\r\n", 0, "1", "", "-"},
  };
}

class IndexingOnAFullDisk : public DiskFaultTest,
                            public ::testing::WithParamInterface<IndexingFullCase> {};

TEST_P(IndexingOnAFullDisk, EndsWith61AndKeepsWhatFitted) {
  const IndexingFullCase& c = GetParam();
  // A tmpfs of size 0 has no limit, so "no room" is one page taken by a filler.
  const bool filler = c.pages == 0;
  const std::string why = mount_disk(filler ? 1 : c.pages);
  if (!why.empty()) GTEST_SKIP() << why;
  if (filler) write_file_bytes(at("disk/filler"), std::string(tmpfs_page, 'f'));
  write_file_bytes(at("bank.txt"), c.bank);

  const ProgramResult result = run_in(at("disk"), "../bank.txt\n");
  EXPECT_EQ(result.exit_status, 61);
  EXPECT_EQ(result.output, banner_row + "\n\n" + bank_prompt + "../bank.txt\nProcessing line:    " +
                               c.count_shown + "\n" + trap_61);
  EXPECT_EQ(read_file_bytes(at("bank.txt")), c.bank);
  EXPECT_EQ(read_file_bytes(at("disk/KOVLAB1.DAT")), c.data_file);
  if (c.index_file == "-") {
    EXPECT_FALSE(file_exists(at("disk/KOVLAB1.IDX")));
  } else {
    EXPECT_EQ(read_file_bytes(at("disk/KOVLAB1.IDX")), c.index_file);
  }
  if (filler) {
    EXPECT_EQ(read_file_bytes(at("disk/filler")), std::string(tmpfs_page, 'f'));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, IndexingOnAFullDisk, ::testing::ValuesIn(indexing_full_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiskFaultTest, PapersFillTheDiskAndTheEarlierContentStays) {
  const std::string why = mount_disk(1);
  if (!why.empty()) GTEST_SKIP() << why;
  // The earlier papers leave 442 bytes of the one page: paper 1 (290 bytes), then paper 2's
  // header, label and first line (122 bytes), then 30 bytes of its second line.
  std::string earlier;
  while (earlier.size() < 3654) earlier += "Line of an earlier run's paper.\r\n";
  earlier.resize(3652);
  earlier += "\r\n";
  write_file_bytes(at("disk/out.txt"), earlier);
  write_file_bytes(at("bank.txt"), one_question_bank);

  const ProgramResult result = run_in(dir_, "bank.txt\n1\n2\ndisk/out.txt\n");
  EXPECT_EQ(result.exit_status, 61);
  EXPECT_EQ(result.output, screen_through_dialog("3", "disk/out.txt") +
                               "Generating Test Paper No. : 2     Question No.  1\n" + trap_61);
  const std::string question = padded("Q line one") + "\r\n" + padded("Q line two") + "\r\n" +
                               padded("Q line three") + "\r\n\r\n\r\n";
  const std::string paper_1 = "Test Paper No.  1 \r\n\r\nQuestion No.  1 \r\n" + question;
  const std::string paper_2_start = "Test Paper No.  2 \r\n\r\nQuestion No.  1 \r\n" +
                                    padded("Q line one") + "\r\n" +
                                    padded("Q line two").substr(0, 30);
  EXPECT_EQ(read_file_bytes(at("disk/out.txt")), earlier + paper_1 + paper_2_start);
  // The trap leaves the work files as they were.
  EXPECT_EQ(read_file_bytes(at("KOVLAB1.DAT")),
            padded("Q line one") + padded("Q line two") + padded("Q line three"));
  EXPECT_EQ(read_file_bytes(at("KOVLAB1.IDX")), index_record(1, 3));
}

TEST_F(DiskFaultTest, DiskFullAtTheLastByteOfTheRunIsStill61) {
  // Room for the whole paper but its last byte: the run must not end as if all were written.
  const std::string why = mount_disk(1);
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string earlier(tmpfs_page - 289, 'e');
  write_file_bytes(at("disk/out.txt"), earlier);
  write_file_bytes(at("bank.txt"), one_question_bank);

  const ProgramResult result = run_in(dir_, "bank.txt\n1\n1\ndisk/out.txt\n");
  EXPECT_EQ(result.exit_status, 61);
  EXPECT_EQ(result.output, banner_row + "\n\n" + bank_prompt + "bank.txt\nProcessing line:    3\n" +
                               questions_prompt + "1\n" + tests_prompt + "1\n" + output_prompt +
                               "disk/out.txt\nGenerating Test Paper No. : 1     Question No.  1\n" +
                               trap_61);
  const std::string paper = "Test Paper No.  1 \r\n\r\nQuestion No.  1 \r\n" +
                            padded("Q line one") + "\r\n" + padded("Q line two") + "\r\n" +
                            padded("Q line three") + "\r\n\r\n\r\n";
  EXPECT_EQ(read_file_bytes(at("disk/out.txt")), earlier + paper.substr(0, 289));
  EXPECT_TRUE(file_exists(at("KOVLAB1.DAT")));
  EXPECT_TRUE(file_exists(at("KOVLAB1.IDX")));
}

TEST_F(DiskFaultTest, OutputFileCreatedOnAFullDiskIsLeftEmpty) {
  // The new file's directory entry needs no page, so it is created; its first write fails.
  const std::string why = mount_disk(1);
  if (!why.empty()) GTEST_SKIP() << why;
  write_file_bytes(at("disk/filler"), std::string(tmpfs_page, 'f'));
  write_file_bytes(at("bank.txt"), one_question_bank);

  const ProgramResult result = run_in(dir_, "bank.txt\n1\n2\ndisk/out.txt\n");
  EXPECT_EQ(result.exit_status, 61);
  EXPECT_EQ(result.output, screen_through_dialog("3", "disk/out.txt") +
                               "Generating Test Paper No. : 1\n" + trap_61);
  EXPECT_EQ(read_file_bytes(at("disk/out.txt")), "");
  EXPECT_EQ(read_file_bytes(at("disk/filler")), std::string(tmpfs_page, 'f'));
  EXPECT_EQ(read_file_bytes(at("KOVLAB1.IDX")), index_record(1, 3));
}

TEST_F(DiskFaultTest, NoRoomForTheOutputFilesEntryIsDiskFull) {
  // Only the root directory's inode: creating the file fails with ENOSPC, which the
  // teacher must see as a full disk (61), not as a device failure.
  const std::string why = mount_disk(1, 1);
  if (!why.empty()) GTEST_SKIP() << why;
  write_file_bytes(at("bank.txt"), one_question_bank);

  const ProgramResult result = run_in(dir_, "bank.txt\n1\n2\ndisk/out.txt\n");
  EXPECT_EQ(result.exit_status, 61);
  EXPECT_EQ(result.output, screen_through_dialog("3", "disk/out.txt") + trap_61);
  EXPECT_TRUE(std::filesystem::is_empty(at("disk")));
  EXPECT_EQ(read_file_bytes(at("KOVLAB1.DAT")),
            padded("Q line one") + padded("Q line two") + padded("Q line three"));
}

TEST_F(DiskFaultTest, NewOutputFileOnAReadOnlyDiskIs70) {
  VORNEX_NEEDS_LINUX(read_only_disk);
  const std::string why = mount_disk(4);
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string why_ro = remount_read_only(disk_);
  if (!why_ro.empty()) GTEST_SKIP() << why_ro;
  write_file_bytes(at("bank.txt"), one_question_bank);

  const ProgramResult result = run_in(dir_, "bank.txt\n1\n2\ndisk/out.txt\n");
  EXPECT_EQ(result.exit_status, 70);
  // The open fails before the status row is written: the trap's line takes row 8.
  EXPECT_EQ(result.output, screen_through_dialog("3", "disk/out.txt") + trap_70);
  EXPECT_TRUE(std::filesystem::is_empty(at("disk")));
  EXPECT_EQ(read_file_bytes(at("KOVLAB1.IDX")), index_record(1, 3));
}

TEST_F(DiskFaultTest, ExistingOutputFileOnAReadOnlyDiskIs70AndUnchanged) {
  VORNEX_NEEDS_LINUX(read_only_disk);
  const std::string why = mount_disk(4);
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string earlier = "Test Paper No.  1 \r\n\r\nearlier\r\n\x1A";
  write_file_bytes(at("disk/out.txt"), earlier);
  const std::string why_ro = remount_read_only(disk_);
  if (!why_ro.empty()) GTEST_SKIP() << why_ro;
  write_file_bytes(at("bank.txt"), one_question_bank);

  const ProgramResult result = run_in(dir_, "bank.txt\n1\n2\ndisk/out.txt\n");
  EXPECT_EQ(result.exit_status, 70);
  EXPECT_EQ(result.output, screen_through_dialog("3", "disk/out.txt") + trap_70);
  EXPECT_EQ(read_file_bytes(at("disk/out.txt")), earlier);
}

TEST_F(DiskFaultTest, WorkFilesInAReadOnlyCurrentDirectoryAre70) {
  VORNEX_NEEDS_LINUX(read_only_disk);
  const std::string why = mount_disk(4);
  if (!why.empty()) GTEST_SKIP() << why;
  write_file_bytes(at("disk/bank.txt"), one_question_bank);
  const std::string why_ro = remount_read_only(disk_);
  if (!why_ro.empty()) GTEST_SKIP() << why_ro;

  const ProgramResult result = run_in(at("disk"), "bank.txt\n");
  EXPECT_EQ(result.exit_status, 70);
  // The bank opens; creating the work data file fails once the progress row is shown.
  EXPECT_EQ(result.output,
            banner_row + "\n\n" + bank_prompt + "bank.txt\nProcessing line:\n" + trap_70);
  EXPECT_EQ(read_file_bytes(at("disk/bank.txt")), one_question_bank);
  EXPECT_FALSE(file_exists(at("disk/KOVLAB1.DAT")));
  EXPECT_FALSE(file_exists(at("disk/KOVLAB1.IDX")));
}

TEST_F(DiskFaultTest, StaleWorkFilesOnAReadOnlyDiskAre70AndStay) {
  VORNEX_NEEDS_LINUX(read_only_disk);
  const std::string why = mount_disk(4);
  if (!why.empty()) GTEST_SKIP() << why;
  write_file_bytes(at("disk/bank.txt"), one_question_bank);
  const std::string stale_data = padded("old question");
  const std::string stale_index = index_record(1, 1);
  write_file_bytes(at("disk/KOVLAB1.DAT"), stale_data);
  write_file_bytes(at("disk/KOVLAB1.IDX"), stale_index);
  const std::string why_ro = remount_read_only(disk_);
  if (!why_ro.empty()) GTEST_SKIP() << why_ro;

  const ProgramResult result = run_in(at("disk"), "bank.txt\n");
  EXPECT_EQ(result.exit_status, 70);
  // Deleting the stale work files fails right after the bank is opened.
  EXPECT_EQ(result.output, banner_row + "\n\n" + bank_prompt + "bank.txt\n" + trap_70);
  EXPECT_EQ(read_file_bytes(at("disk/KOVLAB1.DAT")), stale_data);
  EXPECT_EQ(read_file_bytes(at("disk/KOVLAB1.IDX")), stale_index);
}

}  // namespace
}  // namespace vornex
