#include "platform/terminal/frame_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/screen_emulator.h"

namespace vornex {
namespace {

TEST(FrameTextTest, Cases) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // of a 4 x 6 frame
    std::string text;
  };
  const Case cases[] = {
      {"all blank", {}, ""},
      {"trailing blanks go", {"ab   "}, "ab\n"},
      {"inner empty rows stay, trailing ones go", {"a", "", "  b", ""}, "a\n\n  b\n"},
      {"a full last row", {"", "", "", "abcdef"}, "\n\n\nabcdef\n"},
      {"code 0 is a blank", {std::string("a\0b\0\0", 5)}, "a b\n"},
      {"leading blanks stay", {"   x"}, "   x\n"},
      {"code page 437", {"\x01\x10\x7f\xb0\xe1\xff"}, "\u263A\u25BA\u2302\u2591\u00DF\u00A0\n"},
      {"controls are glyphs", {"\r\n\t"}, "\u266A\u25D9\u25CB\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame_text(frame_of(4, 6, c.lines)), c.text) << c.name;
  }
}

// Only cursor moves, colours, cursor visibility and (with the default colours) a clear;
// every other byte belongs to a glyph.
void expect_plain_codes(std::string_view out, const std::string& context) {
  bool grey_on_black = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<uint8_t>(out[i]);
    if (b != 0x1B) {
      ASSERT_TRUE(b >= 0x20 && b != 0x7F) << context << ": control byte " << int{b} << " at " << i;
      continue;
    }
    ASSERT_LT(i + 1, out.size());
    ASSERT_EQ(out[i + 1], '[') << context;
    std::size_t end = i + 2;
    while (end < out.size() && static_cast<uint8_t>(out[end]) < 0x40) ++end;
    ASSERT_LT(end, out.size()) << context;
    const std::string params(out.substr(i + 2, end - i - 2));
    switch (out[end]) {
      case 'H':
        break;
      case 'm':
        ASSERT_TRUE(params == "37;40" || params == "0") << context << ": SGR " << params;
        grey_on_black = params == "37;40";
        break;
      case 'h':
      case 'l':
        ASSERT_EQ(params, "?25") << context;
        break;
      case 'J':
        ASSERT_EQ(params, "2") << context;
        ASSERT_FALSE(grey_on_black) << context << ": erase while 37;40 is set";
        break;
      default:
        FAIL() << context << ": unexpected sequence " << params << out[end];
    }
    i = end;
  }
}

Frame random_frame(std::mt19937& rng, int rows, int cols) {
  Frame f = frame_of(rows, cols);
  for (Cell& cell : f.cells) cell.code = static_cast<uint8_t>(rng() % 256);
  f.cursor_row = 1 + static_cast<int>(rng() % static_cast<unsigned>(rows));
  f.cursor_col = 1 + static_cast<int>(rng() % static_cast<unsigned>(cols));
  f.cursor_visible = rng() % 2 == 0;
  return f;
}

// A few cells changed (sometimes none, sometimes runs along a row), or a new frame.
Frame changed_frame(std::mt19937& rng, const Frame& before) {
  if (rng() % 5 == 0) return random_frame(rng, before.rows, before.cols);
  Frame f = before;
  const std::size_t size = f.cells.size();
  const unsigned changes = rng() % 12;
  for (unsigned i = 0; i < changes; ++i) {
    const std::size_t start = rng() % size;
    const std::size_t run = 1 + rng() % 6;
    for (std::size_t k = start; k < std::min(size, start + run); ++k) {
      f.cells[k].code = static_cast<uint8_t>(rng() % 256);
    }
  }
  f.cursor_row = 1 + static_cast<int>(rng() % static_cast<unsigned>(f.rows));
  f.cursor_col = 1 + static_cast<int>(rng() % static_cast<unsigned>(f.cols));
  f.cursor_visible = rng() % 2 == 0;
  return f;
}

TEST(FrameDifferenceTest, RandomFramesShowRightInAnEmulator) {
  std::mt19937 rng(20240611);
  for (const auto& [rows, cols] : {std::pair{25, 80}, {8, 35}, {1, 1}, {3, 7}, {2, 80}}) {
    Emulator e(rows, cols);
    // What the terminal showed before: the first frame must cover all of it.
    e.feed("\x1b[31;44mleft over text\r\n\x1b[7mmore");
    Frame shown = random_frame(rng, rows, cols);
    std::string out = frame_difference(nullptr, shown, CellColours::own);
    const std::string size = std::to_string(rows) + "x" + std::to_string(cols);
    expect_plain_codes(out, size + " first");
    e.feed(out);
    expect_shows(e, shown, size + " first");
    for (int step = 1; step <= 40; ++step) {
      const Frame next = changed_frame(rng, shown);
      out = frame_difference(&shown, next, CellColours::own);
      const std::string context = size + " step " + std::to_string(step);
      expect_plain_codes(out, context);
      e.feed(out);
      expect_shows(e, next, context);
      shown = next;
      if (HasFailure()) return;
    }
  }
}

TEST(FrameDifferenceTest, OnlyChangedCellsAreWritten) {
  Frame a = frame_of(25, 80, {"Vornex", "", "Question Bank? "});
  a.cursor_row = 3;
  a.cursor_col = 16;
  a.cursor_visible = true;
  const std::string first = frame_difference(nullptr, a, CellColours::own);
  EXPECT_GT(first.size(), 2000u);  // every cell

  const std::string same = frame_difference(&a, a, CellColours::own);
  EXPECT_EQ(same.find("37;40"), std::string::npos) << "no cell needs writing";
  EXPECT_LT(same.size(), 20u);

  Frame b = a;
  b.at(3, 16).code = 'x';
  b.cursor_col = 17;
  const std::string one = frame_difference(&a, b, CellColours::own);
  EXPECT_NE(one.find('x'), std::string::npos);
  EXPECT_LT(one.size(), 50u);

  Emulator e(25, 80);
  e.feed(first);
  e.feed(same);
  e.feed(one);
  expect_shows(e, b, "one cell");
}

TEST(FrameDifferenceTest, InTheTerminalsDefaultColoursNoColourIsSet) {
  const Frame a = frame_of(3, 10, {"Vornex"});
  EXPECT_NE(frame_difference(nullptr, a, CellColours::own).find("\x1b[37;40m"), std::string::npos);
  const std::string plain = frame_difference(nullptr, a, CellColours::terminal_default);
  EXPECT_EQ(plain.find("\x1b[37;40m"), std::string::npos);
  EXPECT_NE(plain.find("Vornex"), std::string::npos);
}

TEST(FrameDifferenceTest, AnotherSizeBeforeRepaintsEverything) {
  std::mt19937 rng(7);
  const Frame small = random_frame(rng, 5, 10);
  const Frame now = random_frame(rng, 8, 20);
  Emulator e(8, 20);
  e.feed(frame_difference(nullptr, random_frame(rng, 8, 20), CellColours::own));
  e.feed(frame_difference(&small, now, CellColours::own));
  expect_shows(e, now, "after a size change");
}

}  // namespace
}  // namespace vornex
