// The papers are on the disk once the run says they are saved: a copy of the disk taken
// the moment the program has ended, as a power cut would leave it, holds them. The disk is
// an ext4 file system in an image file on a loop device; the copy is of the image file, so
// it holds exactly what the file system had sent to its disk, not what its cache held.
// Needs root and loop devices; skips otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/mount_turn.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

bool run_command(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class Durability : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a loop device needs root (CI has it)";
    dir_ = make_temp_dir();
    image_ = dir_ / "disk.img";
    disk_ = dir_ / "disk";
    fs::create_directory(disk_);
    if (!run_command("truncate -s 32M " + image_.string()) ||
        !run_command("mkfs.ext4 -q -F " + image_.string()) ||
        !run_command("mount -o loop " + image_.string() + " " + disk_.string())) {
      GTEST_SKIP() << "no ext4 on a loop device here";
    }
    mounted_ = true;
    write_file_bytes(dir_ / "bank.txt", "Q1 first\r\nQ1 second\r\n\r\nQ2 only\r\n\r\n\r\n");
  }
  void TearDown() override {
    if (copy_mounted_) run_command("umount " + (dir_ / "copy").string());
    if (mounted_) run_command("umount " + disk_.string());
    if (!dir_.empty()) remove_temp_dir(dir_);
  }

  // The output file as a copy of the disk taken now holds it; "(none)" when it is not there.
  std::string output_on_a_copy_of_the_disk() {
    const fs::path copy_image = dir_ / "copy.img";
    const fs::path copy = dir_ / "copy";
    fs::copy_file(image_, copy_image);
    fs::create_directory(copy);
    EXPECT_TRUE(run_command("mount -o loop " + copy_image.string() + " " + copy.string()));
    copy_mounted_ = true;
    const std::string bytes =
        file_exists(copy / "out.txt") ? read_file_bytes(copy / "out.txt") : "(none)";
    run_command("umount " + copy.string());
    copy_mounted_ = false;
    fs::remove(copy_image);
    return bytes;
  }

  ProgramResult run() {
    ProgramRun r;
    r.directory = disk_;
    r.input = (dir_ / "bank.txt").string() + "\n2\n2\nout.txt\n";
    return run_program(r);
  }

  fs::path dir_, image_, disk_;
  bool mounted_ = false;
  MountTurn turn_;  // held for the fixture's whole life, around the disk's mount
  bool copy_mounted_ = false;
};

TEST_F(Durability, NewOutputFileIsOnTheDiskWhenTheRunEnds) {
  const ProgramResult r = run();
  ASSERT_EQ(r.exit_status, 0) << r.output;
  const std::string papers = read_file_bytes(disk_ / "out.txt");
  EXPECT_EQ(output_on_a_copy_of_the_disk(), papers);
}

TEST_F(Durability, PapersAddedToAnOutputFileAreOnTheDiskWhenTheRunEnds) {
  write_file_bytes(disk_ / "out.txt", "Earlier papers\r\n");
  ASSERT_TRUE(run_command("sync"));
  const ProgramResult r = run();
  ASSERT_EQ(r.exit_status, 0) << r.output;
  const std::string papers = read_file_bytes(disk_ / "out.txt");
  ASSERT_GT(papers.size(), 16u);
  EXPECT_EQ(output_on_a_copy_of_the_disk(), papers);
}

}  // namespace
}  // namespace vornex
