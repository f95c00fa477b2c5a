// The gathered block and the rule for when a write may wait, through their own interface,
// with no file and no other part of the disk buffers.
#include "platform/files/buffers/gathered_block.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "platform/files/buffers/disk_file.h"

namespace vornex {
namespace {

// A file with blocks up to 8192 bytes and a size limit of 10,000, its block holding 100
// gathered bytes from offset 4000.
TEST(GatherRuleTest, AWriteWaitsOnlyWhereItCannotFindTheDiskFullAndTheBlockHasRoom) {
  const struct {
    const char* name;
    int64_t allocated_end;
    int64_t size_limit;
    std::size_t most;  // what the block gathers at most
    std::size_t size;  // the write's, at the block's end (4100)
    bool waits;
  } cases[] = {
      {"inside the blocks", 8192, 10000, gathered_most, 100, true},
      {"up to the last block's end", 8192, 10000, gathered_most, 4092, true},
      {"one byte into a new block", 8192, 10000, gathered_most, 4093, false},
      {"up to the size limit", 8192, 4200, gathered_most, 100, true},
      {"one byte past the size limit", 8192, 4200, gathered_most, 101, false},
      {"one short of the block's most", 8192, 10000, 300, 199, true},
      {"up to the block's most", 8192, 10000, 300, 200, false},
      {"a block-at-a-time file within its block", 8192, 10000, 4096, 3995, true},
      {"a block-at-a-time file filling its block", 8192, 10000, 4096, 3996, false},
      {"a file written straight through", 8192, 10000, 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DiskFile disk;
    disk.allocated_end = c.allocated_end;
    disk.size_limit = c.size_limit;
    GatheredBlock gathered;
    gathered.gather_at_most(c.most);
    uint64_t clock = 1;
    if (c.most > 100) gathered.add(4000, 100, clock);
    const int64_t end = 4000 + static_cast<int64_t>(gathered.size() + c.size);
    EXPECT_EQ(may_wait(disk, gathered, end, c.size), c.waits);
  }
}

TEST(GatheredBlockTest, TakesAnyOffsetWhenEmptyAndThenOnlyItsEnd) {
  GatheredBlock gathered;
  uint64_t clock = 1;
  EXPECT_TRUE(gathered.takes(123));
  gathered.add(123, 7, clock);
  EXPECT_EQ(gathered.start(), 123);
  EXPECT_EQ(gathered.end(), 130);
  EXPECT_TRUE(gathered.takes(130));
  EXPECT_FALSE(gathered.takes(129));
  EXPECT_FALSE(gathered.takes(131));
  gathered.clear();
  EXPECT_TRUE(gathered.empty());
  EXPECT_TRUE(gathered.takes(5));
}

// Writes of one file in a row are one write; another file's write between them makes the
// next a write of its own. When a block comes up short, the other files keep their writes
// made before the first write it lost, and lose every later one.
TEST(GatheredBlockTest, AShortBlockDropsTheOtherFilesLaterWrites) {
  const struct {
    const char* name;
    std::size_t a_written;  // what the disk took of a's 6 bytes
    std::size_t b_kept;     // what b keeps of its 4, then 2
  } cases[] = {
      {"a's first write cut", 2, 0},
      {"a's first write whole, its second not begun", 3, 4},
      {"a's second write cut", 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t clock = 1;
    GatheredBlock a;
    GatheredBlock b;
    a.add(0, 2, clock);
    a.add(2, 1, clock);  // joins a's first write
    b.add(0, 4, clock);
    a.add(3, 3, clock);  // after b's: a write of its own
    b.add(4, 2, clock);
    ASSERT_EQ(a.writes().size(), 2u);
    ASSERT_EQ(b.writes().size(), 2u);
    EXPECT_EQ(a.writes()[0].end, 3u);
    b.drop_after(a.first_short(c.a_written) - 1);
    EXPECT_EQ(b.size(), c.b_kept);
    // What b writes next is a write of its own, after every write kept.
    b.add(static_cast<int64_t>(b.size()), 1, clock);
    EXPECT_EQ(b.writes().back().sequence, clock);
    EXPECT_EQ(b.writes().back().end, c.b_kept + 1);
  }
}

}  // namespace
}  // namespace vornex
