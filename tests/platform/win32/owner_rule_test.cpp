// Which owners make a raced file the user's own on Windows.
#include "platform/files/win32/owner_rule.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vornex
