// Reads of a pipe on Windows: the bytes as they come, the writer's end as the pipe's end,
// and a break, whenever it comes, ending a read that waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/slow_reads.h"
#include "platform/process/signal_flags.h"

namespace vornex {
namespace {

class PipeReads : public ::testing::Test {
 protected:
  void SetUp() override {
    HANDLE reader = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer_, nullptr, 0));
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(reader), _O_BINARY | _O_RDONLY);
    ASSERT_GE(fd_, 0);
    note_slow(fd_);
    ASSERT_EQ(dos_device_information(fd_), device_info_character_device);
  }
  void TearDown() override {
    break_requested = 0;
    if (writer_ != nullptr) CloseHandle(writer_);
    dos_close(fd_);
  }

  void write(const std::string& bytes) {
    DWORD taken = 0;
    ASSERT_TRUE(
        WriteFile(writer_, bytes.data(), static_cast<DWORD>(bytes.size()), &taken, nullptr));
  }
  std::string read() {
    std::vector<uint8_t> bytes(64);
    const int64_t count = dos_read(fd_, bytes);
    if (count < 0) return "failed";
    return std::string(bytes.begin(), bytes.begin() + count);
  }

  HANDLE writer_ = nullptr;
  int fd_ = -1;
};

TEST_F(PipeReads, GiveTheBytesAsTheyComeThenTheEnd) {
  write("one\r\n");
  EXPECT_EQ(read(), "one\r\n");
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    write("two\x1A\r\n");
  });
  EXPECT_EQ(read(), "two\x1A\r\n");
  later.join();
  CloseHandle(writer_);
  writer_ = nullptr;
  EXPECT_EQ(read(), "");
}

TEST_F(PipeReads, ABreakEndsAReadThatWaits) {
  std::thread breaker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    break_requested = 1;
  });
  EXPECT_EQ(read(), "failed");
  breaker.join();
  // The bytes that come after the break are still there for a read after it.
  break_requested = 0;
  write("left\r\n");
  EXPECT_EQ(read(), "left\r\n");
}

}  // namespace
}  // namespace vornex
