#include "platform/process/byte_escapes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace vornex {
namespace {

struct EscapeCase {
  const char* name;
  std::string text;
  std::string shown;
};

// Every class of byte a text outside the screen may hold, and the sequences that look like
// UTF-8 but are not.
const EscapeCase escape_cases[] = {
    {"PlainAsciiAndBackslash", "a b~\\x1B", "a b~\\x1B"},
    {"LineEndKept", "one\ntwo\n", "one\ntwo\n"},
    {"Nul", std::string("a\0b", 3), "a\\x00b"},
    {"Tab", "a\tb", "a\\x09b"},
    {"CarriageReturn", "a\r\n", "a\\x0D\n"},
    {"Escape", "\x1b[2J", "\\x1B[2J"},
    {"TitleSequence", "\x1b]0;x\a", "\\x1B]0;x\\x07"},
    {"LastC0", "\x1f", "\\x1F"},
    {"Delete", "\x7f", "\\x7F"},
    {"RawC1", "\x80\x9b\x9f", "\\x80\\x9B\\x9F"},
    {"C1AsUtf8", "\xc2\x9b\xc2\x80\xc2\x9f", "\\xC2\\x9B\\xC2\\x80\\xC2\\x9F"},
    {"FirstCharacterAboveC1", "\xc2\xa0", "\xc2\xa0"},
    {"TwoBytes", "caf\xc3\xa9", "caf\xc3\xa9"},
    {"ThreeBytes", "\xe2\x82\xac 5", "\xe2\x82\xac 5"},
    {"FourBytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    {"LastCharacter", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    {"AboveLastCharacter", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    {"TwoBytesCutShort", "\xc3", "\\xC3"},
    {"ThreeBytesCutShort", "\xe2\x82z", "\\xE2\\x82z"},
    {"FourBytesCutShortAtEnd", "\xf0\x9f\x98", "\\xF0\\x9F\\x98"},
    {"StrayContinuation", "\xa9", "\\xA9"},
    {"OverlongTwoBytes", "\xc0\xaf\xc1\xbf", "\\xC0\\xAF\\xC1\\xBF"},
    {"OverlongThreeBytes", "\xe0\x80\xaf", "\\xE0\\x80\\xAF"},
    {"OverlongFourBytes", "\xf0\x80\x80\xaf", "\\xF0\\x80\\x80\\xAF"},
    {"Surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
    {"LastBeforeSurrogates", "\xed\x9f\xbf", "\xed\x9f\xbf"},
    {"LeadWithEscapeAfter", "\xc3\x1b", "\\xC3\\x1B"},
    {"NoLeads", "\xf5\xfe\xff", "\\xF5\\xFE\\xFF"},
    {"Empty", "", ""},
};

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, ShowNoByteATerminalActsOn) {
  const EscapeCase& c = GetParam();
  EXPECT_EQ(escaped_text(c.text), c.shown);
  // The plain start is what comes out unchanged before the first escape.
  const std::size_t plain = shown_as_is_length(c.text);
  EXPECT_EQ(c.shown.substr(0, plain), c.text.substr(0, plain));
  EXPECT_EQ(plain == c.text.size(), c.shown == c.text);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Escapes, ::testing::ValuesIn(escape_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every single byte, alone: shown as it is exactly when it is printable ASCII or the line
// end, and the escape names the byte.
TEST(EscapeTest, EverySingleByte) {
  for (int b = 0; b < 256; ++b) {
    const std::string text(1, static_cast<char>(b));
    const bool plain = b == '\n' || (b >= 0x20 && b < 0x7f);
    const std::string shown = escaped_text(text);
    if (plain) {
      EXPECT_EQ(shown, text) << b;
    } else {
      char expected[8];
      std::snprintf(expected, sizeof expected, "\\x%02X", b);
      EXPECT_EQ(shown, expected) << b;
    }
  }
}

}  // namespace
}  // namespace vornex
