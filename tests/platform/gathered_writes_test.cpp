// Gathered writes and when they go out, on real files.
#include "platform/files/buffers/gathered_writes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "support/disk_buffers_fixture.h"
#include "support/dos_create.h"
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
  const int a = dos_create(path("a"), DosBuffering::held_over);
  const int b = dos_create(path("b"), DosBuffering::held_over);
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

// A file synced at the end (the papers) goes to the disk a block at a time, through
// dos_write_blocks: a write inside the blocks the file has waits, one that passes the end
// of its last block goes out at once with what waited before it, and the next block's
// writes wait again. The file holds the same bytes as if each write had gone out.
TEST_F(DiskBuffersTest, BlockWritesGoOutAtEachBlock) {
  const int out = dos_create(path("out"), DosBuffering::held_over);
  dos_write_behind(out);
  struct stat st {};
  ASSERT_EQ(::stat(path("out").c_str(), &st), 0);
  const auto block = static_cast<std::size_t>(st.st_blksize > 0 ? st.st_blksize : 4096);
  struct Step {
    std::size_t size;
    std::size_t on_disk;  // the file's size on disk after the write
  };
  const Step steps[] = {
      {10, 10},                    // the first block: out at once
      {20, 10},                    // waits
      {block - 31, 10},            // up to the block's last byte: waits
      {1, 10},                     // up to the block's end: waits
      {30, block + 30},            // into the next block: out with what waited
      {block - 31, block + 30},    // waits
      {2, 2 * block + 1},          // one byte into the third block: out
      {block - 2, 2 * block + 1},  // waits
      {block + 5, 4 * block + 4},  // over a whole block: out
  };
  std::string written;
  char fill = 'a';
  for (const Step& step : steps) {
    SCOPED_TRACE(written.size());
    const std::string text(step.size, fill++);
    ASSERT_EQ(dos_write_blocks(out, bytes_of(text)), static_cast<int64_t>(text.size()));
    written += text;
    const std::string on_disk = read_file_bytes(path("out"));
    EXPECT_EQ(on_disk.size(), step.on_disk);
    EXPECT_TRUE(written.starts_with(on_disk));
  }
  ASSERT_TRUE(dos_close(out));
  ASSERT_TRUE(dos_release_buffers());
  EXPECT_TRUE(read_file_bytes(path("out")) == written);
}

}  // namespace
}  // namespace vornex
