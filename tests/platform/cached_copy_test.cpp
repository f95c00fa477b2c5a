// The copy a channel keeps of its file's bytes, on real files.
#include "platform/files/buffers/cached_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "support/disk_buffers_fixture.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

// Reads after writes through a held handle, answered from the copy the channel keeps of
// its file, give what the file holds once written out: for a small file read whole, for
// writes that continue, overlap or lie apart from what was read, and past a hole.
TEST_F(DiskBuffersTest, ReadsFromTheCachedCopyAreTheFilesBytes) {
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
    const int handle = dos_open(path("work"), DosAccess::read_write, DosBuffering::held_over);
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
    const int again = dos_open(path("work"), DosAccess::read_write, DosBuffering::held_over);
    ASSERT_EQ(again, handle);
    // Every span of the file, read through the held handle.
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

}  // namespace
}  // namespace vornex
