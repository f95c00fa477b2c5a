// A delete that another program holds up on Windows (it has the file open without letting
// others delete it, as an antivirus or a sync client does for a moment) is tried again for
// up to a second: a short hold costs only the wait, a lasting one fails as the sharing
// violation it is, and a break ends the waiting.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <thread>

#include "platform/files/dos_files.h"
#include "platform/process/signal_flags.h"
#include "support/windows_temp_folder.h"

namespace vornex {
namespace {

class HeldUpDeletes : public ::testing::Test {
 protected:
  void SetUp() override {
    put_bytes(folder_.path() / "papers.txt", "held\r\n");
    // Open as another program holds it: reads and writes shared, deletes not.
    holder_ = CreateFileW((folder_.path() / "papers.txt").c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    break_requested = 0;
    let_go();
  }
  void let_go() {
    if (holder_ != INVALID_HANDLE_VALUE) CloseHandle(holder_);
    holder_ = INVALID_HANDLE_VALUE;
  }

  WindowsTempFolder folder_;
  HANDLE holder_ = INVALID_HANDLE_VALUE;
};

TEST_F(HeldUpDeletes, AShortHoldIsWaitedOut) {
  std::thread other([&] {
    Sleep(150);
    let_go();
  });
  EXPECT_TRUE(dos_delete("papers.txt")) << dos_last_error();
  other.join();
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "papers.txt"));
}

TEST_F(HeldUpDeletes, ALastingHoldFailsAsASharingViolation) {
  EXPECT_FALSE(dos_delete("papers.txt"));
  EXPECT_EQ(dos_last_error(), dos_sharing_violation);
  let_go();
  EXPECT_EQ(bytes_on_disk(folder_.path() / "papers.txt"), "held\r\n");
}

TEST_F(HeldUpDeletes, ABreakEndsTheWaiting) {
  break_requested = 1;
  EXPECT_FALSE(dos_delete("papers.txt"));
  EXPECT_EQ(dos_last_error(), dos_sharing_violation);
}

}  // namespace
}  // namespace vornex
