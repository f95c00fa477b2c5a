// The screen model as a console's cells: each cell the UTF-16 unit of the glyph the
// terminal is sent for it, in the cell's colour or the console's own.
#include "platform/terminal/console_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/glyphs.h"

namespace vornex {
namespace {

// The UTF-8 glyph of a unit below U+10000.
std::string utf8_of(char16_t u) {
  std::string out;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

Frame frame_of_every_code() {
  Frame f;
  f.rows = 8;
  f.cols = 32;
  f.cells.resize(256);
  for (int code = 0; code < 256; ++code) f.cells[code].code = static_cast<uint8_t>(code);
  return f;
}

TEST(ConsoleCellsTest, EveryCodeIsTheGlyphTheTerminalIsSent) {
  const Frame f = frame_of_every_code();
  const std::vector<ConsoleCell> cells = console_cells(f, CellColours::own, 0x1E);
  ASSERT_EQ(cells.size(), 256u);
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(utf8_of(cells[code].unit), glyph_of(static_cast<unsigned char>(code))) << code;
  }
  // A few by their pictures: code 0 blank, the face, a box line, the last one.
  EXPECT_EQ(cells[0x00].unit, u' ');
  EXPECT_EQ(cells[0x01].unit, u'\u263A');
  EXPECT_EQ(cells[0xB3].unit, u'\u2502');
  EXPECT_EQ(cells[0xFF].unit, u'\u00A0');
}

TEST(ConsoleCellsTest, ColoursAreTheCellsOrTheConsolesOwn) {
  Frame f;
  f.rows = 1;
  f.cols = 2;
  f.cells = {Cell{'a', normal_colour}, Cell{'b', 0x70}};
  EXPECT_EQ(console_cells(f, CellColours::own, 0x1E),
            (std::vector<ConsoleCell>{{u'a', 0x07}, {u'b', 0x70}}));
  EXPECT_EQ(console_cells(f, CellColours::terminal_default, 0x1E),
            (std::vector<ConsoleCell>{{u'a', 0x1E}, {u'b', 0x1E}}));
}

}  // namespace
}  // namespace vornex
