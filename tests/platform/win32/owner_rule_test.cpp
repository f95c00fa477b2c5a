// Which owners make a raced file the user's own on Windows, and which failures to read an
// owner mean that the file system keeps none.
#include "platform/files/win32/owner_rule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vornex {
namespace {

struct OwnerCase {
  const char* label;
  FileOwner owner;
  bool administrators_enabled;
  bool taken;
};

const OwnerCase owner_cases[] = {
    {"TheUsersOwn", FileOwner::user, false, true},
    {"TheUsersOwnElevated", FileOwner::user, true, true},
    {"AdministratorsWhenElevated", FileOwner::administrators, true, true},
    {"AdministratorsWhenNotElevated", FileOwner::administrators, false, false},
    {"AnotherUser", FileOwner::other, false, false},
    {"AnotherUserEvenElevated", FileOwner::other, true, false},
    {"NoOwnerToRead", FileOwner::unreadable, false, true},
};

class OwnerRule : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OwnerRule, TakesOnlyTheUsersOwnFiles) {
  const OwnerCase& c = GetParam();
  EXPECT_EQ(owner_taken(c.owner, c.administrators_enabled), c.taken);
}

INSTANTIATE_TEST_SUITE_P(Owners, OwnerRule, ::testing::ValuesIn(owner_cases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(OwnerQuery, OnlyAQueryTheFileSystemLacksLeavesTheOwnerUnread) {
  for (const std::uint32_t unsupported : {1U, 50U, 87U, 120U, 124U}) {
    EXPECT_TRUE(owner_query_unsupported(unsupported)) << unsupported;
  }
  // Access denied, a bad handle, no memory: the owner is there but not told.
  for (const std::uint32_t refused : {5U, 6U, 8U, 1314U}) {
    EXPECT_FALSE(owner_query_unsupported(refused)) << refused;
  }
}

}  // namespace
}  // namespace vornex
