// The search of a file's tail, on real files.
#include "platform/files/buffers/tail_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "support/disk_buffers_fixture.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

// The search of a file's tail through a held handle finds what one read of the span would,
// after writes that continue the file, that put a mark into a span searched before, that
// overwrite a mark found, and through a plain handle of a file opened twice.
TEST_F(DiskBuffersTest, ByteSearchSeesEveryWrite) {
  write_file_bytes(path("out"), "abcdefgh");
  const int handle = dos_open(path("out"), DosAccess::read_write, DosBuffering::held_over);
  ASSERT_GE(handle, 0);
  const auto find = [&](int h, int64_t from, std::size_t span) {
    int64_t found = -2;
    EXPECT_TRUE(dos_find_byte(h, from, span, 0x1A, found));
    return found;
  };
  EXPECT_EQ(find(handle, 0, 256), -1);
  put(handle, 8, "ijkl\x1Amn");
  EXPECT_EQ(find(handle, 2, 256), 12);
  EXPECT_EQ(find(handle, 2, 10), -1);  // the span ends before the mark
  put(handle, 12, "M");                // over the mark found
  EXPECT_EQ(find(handle, 4, 256), -1);
  put(handle, 5, "\x1A");  // into the span searched clean
  EXPECT_EQ(find(handle, 4, 256), 5);
  EXPECT_EQ(find(handle, 6, 256), -1);
  EXPECT_EQ(find(handle, 15, 256), -1);  // past the end
  // A second handle of the same file writes straight through; both see its mark.
  const int other = dos_open(path("out"), DosAccess::read_write);
  ASSERT_GE(other, 0);
  put(other, 14, "\x1A");
  EXPECT_EQ(find(handle, 6, 256), 14);
  EXPECT_EQ(find(other, 6, 256), 14);
  ASSERT_TRUE(dos_close(other));
  ASSERT_TRUE(dos_close(handle));
}

}  // namespace
}  // namespace vornex
