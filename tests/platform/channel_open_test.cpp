// A file opened through two handles at once, on real files.
#include "platform/files/buffers/channel_open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "support/disk_buffers_fixture.h"
#include "support/dos_create.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

TEST_F(DiskBuffersTest, SameFileOpenTwiceWritesStraightThroughInOrder) {
  const int a = dos_create(path("same"), DosBuffering::held_over);
  put(a, 0, "11");
  const int b = dos_open(path("same"), DosAccess::read_write);
  EXPECT_EQ(read_file_bytes(path("same")), "11");  // the first handle's writes went out
  put(b, 2, "22");
  put(a, 4, "33");
  EXPECT_EQ(read_file_bytes(path("same")), "112233");
  dos_close(a);
  dos_close(b);
}

}  // namespace
}  // namespace vornex
