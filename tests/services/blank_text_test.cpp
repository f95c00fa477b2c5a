// Blank texts: empty or blanks only, at any length.
#include "services/blank_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vornex {
namespace {

TEST(BlankText, IsBlank) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank("   "));
  EXPECT_FALSE(is_blank("\t"));
  EXPECT_FALSE(is_blank("  a "));
  // Long texts are looked at eight characters at a time: a mark anywhere counts.
  EXPECT_TRUE(is_blank(std::string(80, ' ')));
  EXPECT_TRUE(is_blank(std::string(9, ' ')));
  for (std::size_t at : {0, 7, 8, 63, 72, 79}) {
    std::string text(80, ' ');
    text[at] = '.';
    EXPECT_FALSE(is_blank(text)) << at;
  }
}

}  // namespace
}  // namespace vornex
