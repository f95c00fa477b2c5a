// Disk blocks reserved ahead of growing files, on real files.
#include "platform/block_reservations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/disk_buffers_fixture.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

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
