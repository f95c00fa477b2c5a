// A file's identity from what Windows tells: FileIdInfo's 64-bit serial and 128-bit id,
// else the older call's 32-bit serial and 64-bit index.
#include "platform/files/win32/file_ids.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace vornex {
namespace {

TEST(FileIds, TheIdIsReadLeastSignificantByteFirst) {
  // NTFS: the 64-bit file reference in the first eight bytes, zeros after.
  const std::array<uint8_t, 16> ntfs = {0x58, 0x20, 0xa9, 0, 0, 0, 0x02, 0x00};
  EXPECT_EQ(identity_of_file_id(0x1122334455667788, ntfs),
            (FileIdentity{0x1122334455667788, 0x0002000000a92058, 0}));
  // ReFS: all sixteen bytes count.
  std::array<uint8_t, 16> refs{};
  for (std::size_t i = 0; i < refs.size(); ++i) refs[i] = static_cast<uint8_t>(i + 1);
  EXPECT_EQ(identity_of_file_id(7, refs),
            (FileIdentity{7, 0x0807060504030201, 0x100f0e0d0c0b0a09}));
}

TEST(FileIds, TwoReFsIdsThatShareTheirLowHalfAreTwoFiles) {
  std::array<uint8_t, 16> first{};
  first[0] = 0x2a;
  std::array<uint8_t, 16> second = first;
  second[15] = 0x01;
  EXPECT_EQ(identity_of_file_id(9, first), (FileIdentity{9, 0x2a, 0}));
  EXPECT_EQ(identity_of_file_id(9, second), (FileIdentity{9, 0x2a, 0x0100000000000000}));
  EXPECT_NE(identity_of_file_id(9, first), identity_of_file_id(9, second));
}

TEST(FileIds, TheOlderCallGivesA64BitIndex) {
  EXPECT_EQ(identity_of_file_index(0x5a000000, 0x00000002, 0x00a92058),
            (FileIdentity{0x5a000000, 0x0000000200a92058, 0}));
  EXPECT_EQ(identity_of_file_index(0xffffffff, 0xffffffff, 0xffffffff),
            (FileIdentity{0xffffffff, 0xffffffffffffffff, 0}));
}

}  // namespace
}  // namespace vornex
