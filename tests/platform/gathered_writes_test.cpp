// Gathered writes and when they go out, on real files.
#include "platform/gathered_writes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/disk_buffers_fixture.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

TEST_F(DiskBuffersTest, OtherFilesAreWrittenOutAtTheirClose) {
  const int out = dos_create(path("out"));
  put(out, 0, "pa");   // the first block: out at once
  put(out, 2, "per");  // gathered
  EXPECT_EQ(read_file_bytes(path("out")), "pa");
  ASSERT_TRUE(dos_close(out));
  EXPECT_EQ(read_file_bytes(path("out")), "paper");
}

// A write that may find the disk full goes out at once with what its file gathered before
// it, and reports what the disk took: the files end as if each write had gone out at once.
TEST_F(DiskBuffersTest, WriteThatMayFindTheDiskFullGoesOutAtOnce) {
  std::optional<FileSizeLimit> limit(std::in_place, 10);
  const int a = dos_create(path("a"), DosBuffering::kept);
  const int b = dos_create(path("b"), DosBuffering::kept);
  put(a, 0, "aaaa");
  put(b, 0, "bbbb");
  put(a, 4, "cc");  // gathered
  put(b, 4, "dd");  // gathered
  ASSERT_EQ(dos_seek(a, 6), 6);
  const int64_t taken = dos_write(a, bytes_of("eeeeee"));  // passes the limit
  const std::string b_then = read_file_bytes(path("b"));
  limit.reset();
  EXPECT_EQ(taken, 4);
  // Small files reserve no blocks: b's gathered bytes lie in the block it has, where no
  // write can fail, and wait.
  EXPECT_EQ(b_then, "bbbb");
  EXPECT_EQ(read_file_bytes(path("a")), "aaaacceeee");
  dos_close(a);
  dos_close(b);
  ASSERT_TRUE(dos_release_buffers());
  EXPECT_EQ(read_file_bytes(path("b")), "bbbbdd");
}

}  // namespace
}  // namespace vornex
