// The run's lock on its folder on Windows, a named mutex for the folder's volume and index,
// between two real processes: a second run in the folder is refused while the first holds
// it, by whatever name it reaches the folder, and under --wait goes on once the first ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/files/run_locks.h"
#include "support/windows_temp_folder.h"

namespace vornex {
namespace {

constexpr const wchar_t* holder_variable = L"VORNEX_TEST_HOLD_FOLDER";

// The other run: this program started again for the test below, in the same folder, where
// it holds the folder's lock from "held" until "stop" appears.
TEST(Win32FolderLock, HeldByTheOtherRun) {
  if (GetEnvironmentVariableW(holder_variable, nullptr, 0) == 0) {
    GTEST_SKIP() << "only in the process the next test starts";
  }
  ASSERT_TRUE(lock_current_folder());
  put_bytes("held", "");
  while (!std::filesystem::exists("stop")) Sleep(10);
  release_run_locks();
}

class OtherRun {
 public:
  OtherRun() {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command =
        L"\"" + std::wstring(program) + L"\" --gtest_filter=Win32FolderLock.HeldByTheOtherRun";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    nul_ = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = nul_;
    start.hStdOutput = nul_;
    start.hStdError = nul_;
    SetEnvironmentVariableW(holder_variable, L"1");
    started_ = CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &start, &process_);
    SetEnvironmentVariableW(holder_variable, nullptr);
  }
  ~OtherRun() {
    end();
    if (nul_ != INVALID_HANDLE_VALUE) CloseHandle(nul_);
  }
  OtherRun(const OtherRun&) = delete;
  OtherRun& operator=(const OtherRun&) = delete;

  // Whether it started and took the lock within ten seconds.
  bool holds() const {
    if (!started_) return false;
    for (int tries = 0; tries < 1000; ++tries) {
      if (std::filesystem::exists("held")) return true;
      if (WaitForSingleObject(process_.hProcess, 10) == WAIT_OBJECT_0) return false;
    }
    return false;
  }
  // Tells it to end, and waits until it has.
  void end() {
    if (!started_) return;
    started_ = false;
    put_bytes("stop", "");
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }

 private:
  HANDLE nul_ = INVALID_HANDLE_VALUE;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

class Win32FolderLocks : public ::testing::Test {
 protected:
  void TearDown() override {
    wait_for_locks(false);
    release_run_locks();
  }
  WindowsTempFolder folder_;
};

TEST_F(Win32FolderLocks, ASecondRunIsRefusedWhileTheFirstHoldsTheFolder) {
  OtherRun first;
  ASSERT_TRUE(first.holds());
  EXPECT_FALSE(lock_current_folder());
  EXPECT_EQ(errno, EWOULDBLOCK);
  // The same folder by another name.
  std::filesystem::current_path(folder_.path() / "." / ".." / folder_.path().filename());
  EXPECT_FALSE(lock_current_folder());
  first.end();
  EXPECT_TRUE(lock_current_folder());
  EXPECT_FALSE(last_lock_waited());
}

TEST_F(Win32FolderLocks, UnderWaitASecondRunGoesOnOnceTheFirstEnds) {
  OtherRun first;
  ASSERT_TRUE(first.holds());
  wait_for_locks(true);
  std::thread ender([&] {
    Sleep(200);
    first.end();
  });
  EXPECT_TRUE(lock_current_folder());
  EXPECT_TRUE(last_lock_waited());
  ender.join();
}

TEST_F(Win32FolderLocks, AnotherFolderIsFree) {
  OtherRun first;
  ASSERT_TRUE(first.holds());
  std::filesystem::create_directory("sub");
  std::filesystem::current_path("sub");
  EXPECT_TRUE(lock_current_folder());
  std::filesystem::current_path(folder_.path());
}

}  // namespace
}  // namespace vornex
