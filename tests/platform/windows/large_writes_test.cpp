// A file that grows past its first megabytes on Windows: the disk buffers reserve blocks
// ahead of it where the file system can (FileAllocationInfo), and go on without where it
// cannot (Wine): either way the file holds exactly the bytes written, no more.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/files/dos_files.h"
#include "support/dos_create.h"
#include "support/windows_temp_folder.h"

namespace vornex {
namespace {

TEST(Win32LargeWrites, AFileThatGrowsHoldsExactlyItsBytes) {
  WindowsTempFolder folder;
  std::string expected;
  const int handle = dos_create("KOVLAB1.DAT", DosBuffering::held_over);
  ASSERT_GE(handle, 0) << dos_last_error();
  for (int line = 0; expected.size() < 3 * 1024 * 1024; ++line) {
    std::string record = "question line " + std::to_string(line);
    record.resize(78, ' ');
    record += "\r\n";
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(record.data()),
                                         record.size());
    ASSERT_EQ(dos_write(handle, bytes), static_cast<int64_t>(record.size()));
    expected += record;
  }
  ASSERT_TRUE(dos_close(handle));
  ASSERT_TRUE(dos_release_buffers());
  EXPECT_EQ(std::filesystem::file_size(folder.path() / "KOVLAB1.DAT"), expected.size());
  EXPECT_TRUE(bytes_on_disk(folder.path() / "KOVLAB1.DAT") == expected);
}

}  // namespace
}  // namespace vornex
