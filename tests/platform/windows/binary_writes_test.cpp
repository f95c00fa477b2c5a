// Every file the Win32 calls open is binary: the bytes written are the bytes on the disk,
// and a read gives them back as they are, with no CR added or dropped and no stop at 0x1A.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "support/dos_create.h"
#include "support/windows_temp_folder.h"

namespace vornex {
namespace {

std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

struct BinaryCase {
  const char* label;
  std::string bytes;
};

const BinaryCase binary_cases[] = {
    {"LineEnd", "\r\n"},
    {"LoneLineFeeds", "a\nb\n\n"},
    {"LoneCarriageReturns", "a\rb\r\r"},
    {"EndOfTextMarkInTheMiddle", std::string("one\r\n\x1A two\r\n")},
    {"NulBytes", std::string("a\0\r\n\0", 5)},
};

class Win32BinaryWrites : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(Win32BinaryWrites, TheBytesWrittenAreTheBytesOnTheDiskAndReadBack) {
  const std::string& bytes = GetParam().bytes;
  WindowsTempFolder folder;
  for (const DosBuffering buffering : {DosBuffering::until_close, DosBuffering::held_over}) {
    const int handle = dos_create("papers.txt", buffering);
    ASSERT_GE(handle, 0) << dos_last_error();
    ASSERT_EQ(dos_write(handle, bytes_of(bytes)), static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(dos_close(handle));
    ASSERT_TRUE(dos_release_buffers());
    EXPECT_EQ(bytes_on_disk(folder.path() / "papers.txt"), bytes);

    const int reader = dos_open("papers.txt", DosAccess::read_only);
    ASSERT_GE(reader, 0) << dos_last_error();
    std::vector<uint8_t> read(bytes.size() + 8);
    const int64_t count = dos_read(reader, read);
    ASSERT_EQ(count, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(std::string(read.begin(), read.begin() + count), bytes);
    EXPECT_TRUE(dos_close(reader));
  }
}

TEST_P(Win32BinaryWrites, APositionedWriteLandsAtItsOffset) {
  const std::string& bytes = GetParam().bytes;
  WindowsTempFolder folder;
  put_bytes(folder.path() / "papers.txt", "0123456789");
  const int handle = dos_open("papers.txt", DosAccess::read_write);
  ASSERT_GE(handle, 0) << dos_last_error();
  ASSERT_EQ(dos_write_at(handle, 2, bytes_of(bytes)), static_cast<int64_t>(bytes.size()));
  ASSERT_TRUE(dos_close(handle));
  ASSERT_TRUE(dos_release_buffers());
  std::string expected = "0123456789";
  expected.replace(2, std::min<std::size_t>(bytes.size(), 8), bytes);
  EXPECT_EQ(bytes_on_disk(folder.path() / "papers.txt"), expected);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Win32BinaryWrites, ::testing::ValuesIn(binary_cases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornex
