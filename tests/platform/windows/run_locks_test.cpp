// The run's locks on Windows: one byte far past the end of the files the run owns, which
// any other handle of the file meets, and which leave the file's own bytes to every handle
// that writes them.
#include "platform/files/run_locks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/process/signal_flags.h"
#include "support/dos_create.h"
#include "support/windows_temp_folder.h"

namespace vornex {
namespace {

class Win32RunLocks : public ::testing::Test {
 protected:
  void TearDown() override {
    break_requested = 0;
    wait_for_locks(false);
    release_run_locks();
    dos_release_buffers();
  }
  WindowsTempFolder folder_;
};

TEST_F(Win32RunLocks, AnOutputsLockIsMetByAnotherHandleAndLeavesItsBytesWritable) {
  const int output = dos_create("papers.txt");
  ASSERT_GE(output, 0) << dos_last_error();
  FileIdentity identity;
  ASSERT_TRUE(dos_file_identity(output, identity));
  ASSERT_TRUE(lock_for_appending(output, identity, "papers.txt"));

  const int other = dos_open("papers.txt", DosAccess::read_only);
  ASSERT_GE(other, 0) << dos_last_error();
  EXPECT_TRUE(locked_elsewhere(other));
  EXPECT_FALSE(lock_left_over(other));
  EXPECT_EQ(errno, EWOULDBLOCK);

  const std::string text = "paper 1\r\n";
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_EQ(dos_write(output, bytes), static_cast<int64_t>(text.size()));
  EXPECT_TRUE(dos_close(output));
  EXPECT_TRUE(dos_release_buffers());
  EXPECT_TRUE(sync_locked_files());
  EXPECT_EQ(bytes_on_disk(folder_.path() / "papers.txt"), text);

  // Let go with the run's end.
  ASSERT_TRUE(release_run_locks());
  EXPECT_FALSE(locked_elsewhere(other));
  dos_close(other);
}

TEST_F(Win32RunLocks, AWaitForAnotherRunsFileEndsAtABreak) {
  const int own = dos_create_own("KOVLAB1.DAT", DosBuffering::until_close);
  ASSERT_GE(own, 0) << dos_last_error();
  const int other = dos_open("KOVLAB1.DAT", DosAccess::read_only);
  ASSERT_GE(other, 0) << dos_last_error();
  EXPECT_TRUE(locked_elsewhere(other));
  wait_for_locks(true);
  break_requested = 1;
  EXPECT_FALSE(wait_until_unlocked(other));
  EXPECT_EQ(errno, EINTR);
  dos_close(other);
  dos_close(own);
}

}  // namespace
}  // namespace vornex
