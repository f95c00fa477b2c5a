// Handles kept from a close to the next open, on real files.
#include "platform/files/buffers/held_handles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "support/disk_buffers_fixture.h"
#include "support/dos_create.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

// A write into disk blocks the file has already is gathered; one that needs new blocks
// goes out at once.
TEST_F(DiskBuffersTest, KeptHandleCarriesItsWritesToTheNextOpen) {
  const int first = dos_create(path("work"), DosBuffering::held_over);
  put(first, 0, "abc");  // needs the file's first block: out at once
  put(first, 3, "def");  // into that block: gathered
  ASSERT_TRUE(dos_close(first));
  EXPECT_EQ(read_file_bytes(path("work")), "abc");  // kept, with what it gathered
  const int again = dos_open(path("work"), DosAccess::read_write, DosBuffering::held_over);
  EXPECT_EQ(again, first);
  EXPECT_EQ(dos_seek_end(again), 6);  // the size counts what is gathered
  std::vector<uint8_t> back(8);
  ASSERT_EQ(dos_seek(again, 0), 0);
  EXPECT_EQ(dos_read(again, back), 6);  // and reads see it
  EXPECT_EQ(std::string(back.begin(), back.begin() + 6), "abcdef");
  ASSERT_TRUE(dos_close(again));
  ASSERT_TRUE(dos_release_buffers());
  EXPECT_EQ(read_file_bytes(path("work")), "abcdef");
}

TEST_F(DiskBuffersTest, DeletingAFileReleasesItsKeptHandle) {
  const int h = dos_create(path("gone"), DosBuffering::held_over);
  put(h, 0, "data");
  ASSERT_TRUE(dos_close(h));
  ASSERT_TRUE(dos_delete(path("gone")));
  EXPECT_FALSE(file_exists(path("gone")));
  // A new file under the name starts empty, not with the old gathered bytes.
  const int fresh = dos_create(path("gone"), DosBuffering::held_over);
  EXPECT_EQ(dos_seek_end(fresh), 0);
}

}  // namespace
}  // namespace vornex
