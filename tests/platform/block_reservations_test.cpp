// Disk blocks reserved ahead of growing files, on real files.
#include "platform/files/buffers/block_reservations.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/buffers/disk_file.h"

#include "platform/files/dos_files.h"
#include "support/disk_buffers_fixture.h"
#include "support/dos_create.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/tmpfs_mount.h"

namespace vornex {
namespace {

// Reservations begin once a file passes its first megabyte: from then on the writes of
// every growing file are gathered into blocks reserved for them, and when the files are
// all written out the next ones start again without.
TEST_F(DiskBuffersTest, ReservationsBeginPastTheFirstMegabyte) {
  const auto file_size = [&](const std::string& name) {
    return static_cast<int64_t>(std::filesystem::file_size(name));
  };
  const int a = dos_create(path("a"), DosBuffering::held_over);
  const int b = dos_create(path("b"), DosBuffering::held_over);
  const std::string megabyte(1 << 20, 'm');
  put(a, 0, megabyte);  // within the first step: out at once
  EXPECT_EQ(file_size(path("a")), 1 << 20);
  put(a, 1 << 20, "x");  // past it: blocks reserved, the write gathered
  put(b, 0, "bb");       // reserved for as well
  EXPECT_EQ(file_size(path("a")), 1 << 20);
  EXPECT_EQ(read_file_bytes(path("b")), "");
  dos_close(a);
  dos_close(b);
  ASSERT_TRUE(dos_release_buffers());
  EXPECT_EQ(file_size(path("a")), (1 << 20) + 1);
  EXPECT_EQ(read_file_bytes(path("b")), "bb");
  const int c = dos_create(path("c"), DosBuffering::held_over);
  put(c, 0, "cc");
  EXPECT_EQ(read_file_bytes(path("c")), "cc");
  dos_close(c);
}

// One file's reservation through its own interface, on a real file: what is reserved, when,
// and what its give-back leaves.
class BlockReservationTest : public DiskBuffersTest {
 protected:
  // The file `name` with `bytes` in it, open read/write (or read-only) as the disk file.
  DiskFile open_disk_file(const char* name, const std::string& bytes, int flags = O_RDWR) {
    write_file_bytes(path(name), bytes);
    const int fd = ::open(path(name).c_str(), flags | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    fds_.push_back(fd);
    FileFacts facts;
    EXPECT_TRUE(file_facts(fd, facts));
    return DiskFile::of(fd, facts);
  }
  void TearDown() override {
    for (const int fd : fds_) ::close(fd);
    DiskBuffersTest::TearDown();
  }
  static struct stat stat_of(const DiskFile& disk) {
    struct stat st {};
    EXPECT_EQ(::fstat(disk.fd, &st), 0);
    return st;
  }

  std::vector<int> fds_;
};

TEST_F(BlockReservationTest, ReservesAStepAheadOnceAFilePassesItsFirstStep) {
  ReservationRule rule;
  DiskFile disk = open_disk_file("grows", "0123456789");
  const int64_t blocks_of_the_file = disk.allocated_end;
  BlockReservation reservation;
  // Within the first step nothing is reserved while reservations have not begun.
  reservation.reserve(rule, disk, 10, blocks_of_the_file + 1);
  EXPECT_FALSE(reservation.any());
  EXPECT_FALSE(rule.begun);
  EXPECT_EQ(disk.allocated_end, blocks_of_the_file);
  // A write past the first step begins them: a step past its end, the size unchanged.
  const int64_t end = reserve_step + 1;
  reservation.reserve(rule, disk, 10, end);
  EXPECT_TRUE(rule.begun);
  ASSERT_TRUE(reservation.any());
  EXPECT_EQ(disk.allocated_end, round_up(end + reserve_step, disk.block));
  EXPECT_EQ(stat_of(disk).st_size, 10);
  EXPECT_GE(stat_of(disk).st_blocks * 512, disk.allocated_end);
  // The give-back leaves the file its own blocks, and counts no more as allocated.
  reservation.give_back(disk);
  EXPECT_FALSE(reservation.any());
  EXPECT_EQ(disk.allocated_end, round_up(10, disk.block));
  EXPECT_EQ(stat_of(disk).st_size, 10);
  EXPECT_LE(stat_of(disk).st_blocks * 512, round_up(10, disk.block));
  // Once begun, a small file's next write past its blocks reserves too.
  BlockReservation small;
  DiskFile other = open_disk_file("small", "ab");
  small.reserve(rule, other, 2, other.allocated_end + 1);
  EXPECT_TRUE(small.any());
  small.give_back(other);
}

TEST_F(BlockReservationTest, GiveBackNeverShortensAFileAnotherProgramGrew) {
  ReservationRule rule;
  rule.expect_writes(reserve_step + 1);  // a copy of a large file: reservations begin at once
  EXPECT_TRUE(rule.begun);
  DiskFile disk = open_disk_file("shared", "mine");
  BlockReservation reservation;
  reservation.reserve(rule, disk, 4, disk.allocated_end + 1);
  ASSERT_TRUE(reservation.any());
  const int other = ::open(path("shared").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::write(other, "theirs", 6), 6);
  ::close(other);
  reservation.give_back(disk);
  EXPECT_EQ(read_file_bytes(path("shared")), "minetheirs");
  EXPECT_FALSE(reservation.any());
}

// Where nothing may be reserved, nothing is: a file that failed to reserve ends every
// reservation, a file with holes keeps them, a stopped file reserves nothing, and a write
// past the size limit reserves nothing.
TEST_F(BlockReservationTest, ReservesNothingWhereItMayNot) {
  ReservationRule rule;
  rule.expect_writes(reserve_step + 1);
  {
    SCOPED_TRACE("a file with holes");
    DiskFile sparse = open_disk_file("sparse", "");
    ASSERT_EQ(::ftruncate(sparse.fd, 2 * reserve_step), 0);
    struct stat st = stat_of(sparse);
    FileFacts facts;
    ASSERT_TRUE(file_facts(sparse.fd, facts));
    sparse = DiskFile::of(sparse.fd, facts);
    BlockReservation reservation;
    reservation.reserve(rule, sparse, st.st_size, st.st_size + 1);
    EXPECT_FALSE(reservation.any());
    EXPECT_EQ(sparse.allocated_end, 0);
  }
  {
    SCOPED_TRACE("a stopped file");
    DiskFile disk = open_disk_file("stopped", "x");
    BlockReservation reservation;
    reservation.stop();
    reservation.reserve(rule, disk, 1, disk.allocated_end + 1);
    EXPECT_FALSE(reservation.any());
  }
  {
    SCOPED_TRACE("past a size limit lowered since the open");
    DiskFile disk = open_disk_file("limited", "x");
    const FileSizeLimit limit(8 * reserve_step);
    BlockReservation reservation;
    reservation.reserve(rule, disk, 1, 8 * reserve_step + 1);
    EXPECT_FALSE(reservation.any());
    EXPECT_TRUE(rule.reserving);
  }
  {
    SCOPED_TRACE("a reservation that fails");
    DiskFile read_only = open_disk_file("read-only", "x", O_RDONLY);
    BlockReservation failed;
    failed.reserve(rule, read_only, 1, read_only.allocated_end + 1);
    EXPECT_FALSE(rule.reserving);
    EXPECT_EQ(read_only.allocated_end, round_up(1, read_only.block));
    DiskFile disk = open_disk_file("after", "x");
    BlockReservation after;
    after.reserve(rule, disk, 1, disk.allocated_end + 1);
    EXPECT_FALSE(after.any());
    EXPECT_EQ(disk.allocated_end, round_up(1, disk.block));
  }
}

class GivenBackBlocks : public DiskBuffersTest {
 protected:
  void TearDown() override {
    DiskBuffersTest::TearDown();
    unmount_tmpfs(disk_);
  }

  int64_t file_size(const std::string& name) const {
    return static_cast<int64_t>(std::filesystem::file_size(name));
  }

  // File a written to its first megabyte, then one byte past it: that byte is gathered
  // into the blocks reserved for a.
  int a_with_reserved_blocks(const std::string& name) {
    const int a = dos_create(name, DosBuffering::held_over);
    put(a, 0, megabyte_);
    put(a, 1 << 20, "x");
    EXPECT_EQ(file_size(name), 1 << 20) << "the byte past the megabyte was not gathered";
    return a;
  }

  // A papers' file's first write, which reserves nothing: every file gives its reserved
  // blocks back before it. True when the write went through.
  bool papers_write(const std::string& name) {
    const int c = dos_create(name, DosBuffering::held_over);
    dos_write_behind(c);
    return dos_write(c, bytes_of("cc")) == 2 && dos_close(c);
  }

  const std::string megabyte_ = std::string(1 << 20, 'm');
  TmpfsMount disk_;
};

// The gathered byte cannot go out as the blocks are given back (past a file size limit
// lowered meanwhile): the loss is reported, never passed over as if the byte were on disk.
TEST_F(GivenBackBlocks, AFailedWriteOutIsReported) {
  const int a = a_with_reserved_blocks(path("a"));
  const FileSizeLimit limit(1 << 20);
  const bool papers_written = papers_write(path("c"));
  const bool a_closed = dos_close(a);
  const bool released = dos_release_buffers();
  EXPECT_FALSE(papers_written && a_closed && released) << "the lost byte went unreported";
  EXPECT_EQ(file_size(path("a")), 1 << 20);
}

// Another program wrote past the run's end of the file: giving the blocks back leaves its
// bytes there rather than cut the file to the run's size.
TEST_F(GivenBackBlocks, AFileAnotherProgramGrewIsNotCut) {
  const int a = a_with_reserved_blocks(path("a"));
  const int other = ::open(path("a").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::pwrite(other, "other", 5, (1 << 20) + 100), 5);
  ::close(other);
  EXPECT_TRUE(dos_close(a));
  ASSERT_TRUE(dos_release_buffers());
  const std::string bytes = read_file_bytes(path("a"));
  ASSERT_EQ(bytes.size(), (1u << 20) + 105);
  EXPECT_EQ(bytes.substr(1 << 20, 1), "x");
  EXPECT_EQ(bytes.substr((1 << 20) + 100), "other");
}

// Once a reservation has failed (a tmpfs of 600 pages: a's next megabyte fits, b's does
// not), every reserved block is given back and none is counted any more: with the disk then
// filled, a's next write that needs a new block meets the full disk itself, with what fits
// on the disk, as a write that went out at once would.
TEST_F(GivenBackBlocks, GivenBackBlocksAreNoLongerCounted) {
  const std::string why = mount_tmpfs(disk_, dir_ / "disk", 600);
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string a_name = (disk_.point / "a").string();
  const int a = a_with_reserved_blocks(a_name);
  const int b = dos_create((disk_.point / "b").string(), DosBuffering::held_over);
  put(b, 0, "bb");  // its reservation fails: a's blocks past its end are given back
  EXPECT_EQ(file_size(a_name), (1 << 20) + 1);
  // The rest of the disk taken by another file: a's last page has room for 4,095 bytes.
  write_file_bytes(disk_.point / "filler",
                   std::string(static_cast<std::size_t>(600 - 258) * tmpfs_page, 'f'));
  ASSERT_EQ(dos_seek(a, (1 << 20) + 1), (1 << 20) + 1);
  EXPECT_EQ(dos_write(a, bytes_of(std::string(8192, 'y'))), tmpfs_page - 1);
  EXPECT_EQ(file_size(a_name), (1 << 20) + tmpfs_page);
  dos_close(a);
  dos_close(b);
}

}  // namespace
}  // namespace vornex
