#include "platform/terminal/glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string_view>

#include "support/screen_emulator.h"

namespace vornex {
namespace {

TEST(GlyphTest, SpotChecks) {
  const std::pair<int, char32_t> cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x07, U'\u2022'},
      {0x0A, U'\u25D9'}, {0x0D, U'\u266A'}, {0x10, U'\u25BA'}, {0x11, U'\u25C4'}, {0x1B, U'\u2190'},
      {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xF9, U'\u2219'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [code, expected] : cases) {
    EXPECT_EQ(code_point_of(glyph_of(static_cast<unsigned char>(code))), expected) << code;
  }
}

TEST(GlyphTest, EveryCodeIsOneGlyphOfWidthOne) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<std::string_view> distinct;
  for (int code = 0; code < 256; ++code) {
    const std::string_view glyph = glyph_of(static_cast<unsigned char>(code));
    std::mbstate_t state{};
    wchar_t wc = 0;
    const std::size_t used = std::mbrtowc(&wc, glyph.data(), glyph.size(), &state);
    EXPECT_EQ(used, glyph.size()) << "code " << code << " is not one UTF-8 character";
    EXPECT_EQ(wcwidth(wc), 1) << "code " << code;
    EXPECT_GE(static_cast<uint32_t>(wc), 0x20u) << "code " << code << " would act on the terminal";
    EXPECT_NE(static_cast<uint32_t>(wc), 0x7Fu) << "code " << code;
    distinct.insert(glyph);
  }
  EXPECT_EQ(distinct.size(), 255u);  // only 0 and 32 share the blank
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace vornex
