// Where UTF-8 characters begin and end in a text of bytes: only well-formed UTF-8 counts.
#include "services/utf8_characters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornex {
namespace {

struct Sequence {
  std::string bytes;
  std::size_t length;  // of the character at the start; 0: not a character
};

TEST(Utf8Characters, OnlyWellFormedSequencesAreCharacters) {
  const std::vector<Sequence> table = {
      {"a", 1},
      {"\xC3\xA9", 2},          // é
      {"\xE2\x82\xAC", 3},      // €
      {"\xF0\x9F\x98\x80", 4},  // U+1F600
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF, the last
      {"\xED\x9F\xBF", 3},      // U+D7FF, just below the surrogates
      {"\xC3", 0},              // unfinished
      {"\xE2\x82", 0},          // unfinished
      {"\xA9", 0},              // a continuation byte alone
      {"\xC0\xAF", 0},          // overlong "/"
      {"\xC1\xBF", 0},          // overlong
      {"\xE0\x80\xAF", 0},      // overlong
      {"\xF0\x80\x80\xAF", 0},  // overlong
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},  // no such lead byte
      {"\xFF", 0},
      {"\xC3\x28", 0},   // the second byte is no continuation
      {"\xE9t\xE9", 0},  // Latin-1
  };
  for (const Sequence& s : table) {
    SCOPED_TRACE(testing::PrintToString(s.bytes));
    EXPECT_EQ(utf8_character_length(s.bytes, 0), s.length);
    EXPECT_EQ(is_utf8(s.bytes), s.length == s.bytes.size());
  }
}

struct Ending {
  std::string text;
  std::size_t last;
};

TEST(Utf8Characters, LastCharacterLength) {
  const std::vector<Ending> table = {
      {"", 0},
      {"abc", 1},
      {"caf\xC3\xA9", 2},
      {"\xE2\x82\xAC", 3},
      {"x\xF0\x9F\x98\x80", 4},
      {"caf\xE9", 1},       // Latin-1: one byte, one character
      {"a\xA9", 1},         // a stray continuation byte
      {"\xC3\xA9\xA9", 1},  // é and one continuation byte too many
      {"\xE2\x82", 1},      // an unfinished character goes a byte at a time
      {"\xED\xA0\x80", 1},  // a surrogate is no character
  };
  for (const Ending& e : table) {
    SCOPED_TRACE(testing::PrintToString(e.text));
    EXPECT_EQ(last_character_length(e.text), e.last);
  }
}

}  // namespace
}  // namespace vornex
