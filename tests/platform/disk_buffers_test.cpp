// Gathered writes and kept handles under the DOS-style calls, on real files.
#include "platform/disk_buffers.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

std::vector<uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

class DiskBuffersTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir(); }
  void TearDown() override {
    dos_release_buffers();
    remove_temp_dir(dir_);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  // Writes `text` at `offset` through `handle`.
  void put(int handle, int64_t offset, std::string_view text) {
    ASSERT_EQ(dos_seek(handle, offset), offset);
    ASSERT_EQ(dos_write(handle, bytes_of(text)), static_cast<int64_t>(text.size()));
  }

  std::filesystem::path dir_;
};

// Reads after writes through a kept handle, answered from the copy the channel keeps of
// its file, give what the file holds once written out: for a small file read whole, for
// writes that continue, overlap or lie apart from what was read, and past a hole.
TEST_F(DiskBuffersTest, ReadsFromTheKeptCopyAreTheFilesBytes) {
  struct Step {
    int64_t offset;
    std::string text;
  };
  const struct {
    const char* name;
    std::string before;  // the file before it is opened
    std::vector<Step> writes;
  } cases[] = {
      {"continuing the end", "0123456789", {{10, "ab"}, {12, "cd"}}},
      {"overwriting inside", "0123456789", {{2, "xy"}, {8, "zz"}}},
      {"overlapping the end", "0123456789", {{8, "ABCD"}}},
      {"apart, past a hole", "0123456789", {{20, "far"}}},
      {"into an empty file", "", {{0, "first"}, {5, " second"}}},
      {"longer than the kept tail", "x", {{1, std::string(10000, 'q')}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file_bytes(path("work"), c.before);
    const int handle = dos_open(path("work"), DosAccess::read_write, DosBuffering::kept);
    ASSERT_GE(handle, 0);
    std::vector<uint8_t> all(20000);
    ASSERT_EQ(dos_seek(handle, 0), 0);
    ASSERT_EQ(dos_read(handle, all), static_cast<int64_t>(c.before.size()));  // read whole
    std::string expected = c.before;
    for (const Step& w : c.writes) {
      const std::string& text = w.text;
      put(handle, w.offset, text);
      if (expected.size() < static_cast<std::size_t>(w.offset) + text.size()) {
        expected.resize(static_cast<std::size_t>(w.offset) + text.size(), '\0');
      }
      expected.replace(static_cast<std::size_t>(w.offset), text.size(), text);
    }
    ASSERT_TRUE(dos_close(handle));
    const int again = dos_open(path("work"), DosAccess::read_write, DosBuffering::kept);
    ASSERT_EQ(again, handle);
    // Every span of the file, read through the kept handle.
    for (std::size_t from : {std::size_t{0}, std::size_t{1}, expected.size() / 2,
                             expected.size() > 3 ? expected.size() - 3 : 0}) {
      std::vector<uint8_t> back(expected.size() - from + 4);
      ASSERT_EQ(dos_seek(again, static_cast<int64_t>(from)), static_cast<int64_t>(from));
      ASSERT_EQ(dos_read(again, back), static_cast<int64_t>(expected.size() - from)) << from;
      EXPECT_EQ(std::string(back.begin(),
                            back.begin() + static_cast<std::ptrdiff_t>(expected.size() - from)),
                expected.substr(from))
          << from;
    }
    ASSERT_TRUE(dos_close(again));
    ASSERT_TRUE(dos_release_buffers());
    EXPECT_EQ(read_file_bytes(path("work")), expected);
  }
}

// The search of a file's tail through a kept handle finds what one read of the span would,
// after writes that continue the file, that put a mark into a span searched before, that
// overwrite a mark found, and through a plain handle of a file opened twice.
TEST_F(DiskBuffersTest, ByteSearchSeesEveryWrite) {
  write_file_bytes(path("out"), "abcdefgh");
  const int handle = dos_open(path("out"), DosAccess::read_write, DosBuffering::kept);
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

// A write into disk blocks the file has already is gathered; one that needs new blocks
// goes out at once.
TEST_F(DiskBuffersTest, KeptHandleCarriesItsWritesToTheNextOpen) {
  const int first = dos_create(path("work"), DosBuffering::kept);
  put(first, 0, "abc");  // needs the file's first block: out at once
  put(first, 3, "def");  // into that block: gathered
  ASSERT_TRUE(dos_close(first));
  EXPECT_EQ(read_file_bytes(path("work")), "abc");  // kept, with what it gathered
  const int again = dos_open(path("work"), DosAccess::read_write, DosBuffering::kept);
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

TEST_F(DiskBuffersTest, OtherFilesAreWrittenOutAtTheirClose) {
  const int out = dos_create(path("out"));
  put(out, 0, "pa");   // the first block: out at once
  put(out, 2, "per");  // gathered
  EXPECT_EQ(read_file_bytes(path("out")), "pa");
  ASSERT_TRUE(dos_close(out));
  EXPECT_EQ(read_file_bytes(path("out")), "paper");
}

TEST_F(DiskBuffersTest, DeletingAFileReleasesItsKeptHandle) {
  const int h = dos_create(path("gone"), DosBuffering::kept);
  put(h, 0, "data");
  ASSERT_TRUE(dos_close(h));
  ASSERT_TRUE(dos_delete(path("gone")));
  EXPECT_FALSE(file_exists(path("gone")));
  // A new file under the name starts empty, not with the old gathered bytes.
  const int fresh = dos_create(path("gone"), DosBuffering::kept);
  EXPECT_EQ(dos_seek_end(fresh), 0);
}

TEST_F(DiskBuffersTest, SameFileOpenTwiceWritesStraightThroughInOrder) {
  const int a = dos_create(path("same"), DosBuffering::kept);
  put(a, 0, "11");
  const int b = dos_open(path("same"), DosAccess::read_write);
  EXPECT_EQ(read_file_bytes(path("same")), "11");  // the first handle's writes went out
  put(b, 2, "22");
  put(a, 4, "33");
  EXPECT_EQ(read_file_bytes(path("same")), "112233");
  dos_close(a);
  dos_close(b);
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

// Reservations begin once a file passes its first megabyte: from then on the writes of
// every growing file are gathered into blocks reserved for them, and when the files are
// all written out the next ones start again without.
TEST_F(DiskBuffersTest, ReservationsBeginPastTheFirstMegabyte) {
  const auto file_size = [&](const std::string& name) {
    return static_cast<int64_t>(std::filesystem::file_size(name));
  };
  const int a = dos_create(path("a"), DosBuffering::kept);
  const int b = dos_create(path("b"), DosBuffering::kept);
  const std::string megabyte(1 << 20, 'm');
  put(a, 0, megabyte);  // within the first step: out at once
  EXPECT_EQ(file_size(path("a")), 1 << 20);
  put(a, 1 << 20, "x");  // past it: blocks reserved, the write gathered
  put(b, 0, "bb");       // reserved for as well
  EXPECT_EQ(file_size(path("a")), 1 << 20);
  EXPECT_EQ(read_file_bytes(path("b")), "");
  dos_close(a);
  dos_close(b);
  ASSERT_TRUE(dos_release_buffers());
  EXPECT_EQ(file_size(path("a")), (1 << 20) + 1);
  EXPECT_EQ(read_file_bytes(path("b")), "bb");
  const int c = dos_create(path("c"), DosBuffering::kept);
  put(c, 0, "cc");
  EXPECT_EQ(read_file_bytes(path("c")), "cc");
  dos_close(c);
}

}  // namespace
}  // namespace vornex
