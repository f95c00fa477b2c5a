#include "platform/dos_find.h"

#include <gtest/gtest.h>

namespace vornex {
namespace {

TEST(DosWildcardMatch, MatchesStarAndQuestionMarkRegardlessOfCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*", "KOVLAB1.DAT", true},
      {"*.dat", "KOVLAB1.DAT", true},
      {"kovlab?.*", "KOVLAB1.IDX", true},
      {"KOVLAB?.DAT", "kovlab12.dat", false},
      {"*1*", "a1b", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"a*c", "abcbc", true},
      {"??", "abc", false},
      {"abc", "ABC", true},
      {"abc", "abd", false},
      {"*", ".profile", false},  // hidden
      {".*", ".profile", true},
      {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.matches)
        << c.pattern << " against " << c.name;
  }
}

}  // namespace
}  // namespace vornex
