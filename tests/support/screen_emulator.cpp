#include "support/screen_emulator.h"

#include <gtest/gtest.h>

#include "platform/terminal/glyphs.h"

namespace vornex {

char32_t code_point_of(std::string_view utf8) {
  const auto b = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<uint8_t>(utf8[i]));
  };
  if (utf8.size() == 1) return b(0);
  if (utf8.size() == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
}

Frame frame_of(int rows, int cols, const std::vector<std::string>& lines) {
  Frame f;
  f.rows = rows;
  f.cols = cols;
  f.cells.assign(static_cast<std::size_t>(rows * cols), Cell{});
  for (std::size_t r = 0; r < lines.size(); ++r) {
    for (std::size_t c = 0; c < lines[r].size(); ++c) {
      f.at(static_cast<int>(r + 1), static_cast<int>(c + 1)).code =
          static_cast<uint8_t>(lines[r][c]);
    }
  }
  return f;
}

void expect_shows(const Emulator& e, const Frame& f, const std::string& context) {
  int wrong = 0;
  for (int r = 1; r <= f.rows && wrong < 5; ++r) {
    for (int c = 1; c <= f.cols && wrong < 5; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(e.screen, VTermPos{r - 1, c - 1}, &cell);
      const char32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      const uint8_t code = f.at(r, c).code;
      const bool right = shown == code_point_of(glyph_of(code)) && cell.width == 1 &&
                         VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == 7 &&
                         VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 0;
      if (!right) {
        ++wrong;
        ADD_FAILURE() << context << ": cell " << r << "," << c << " code " << int{code}
                      << " shows U+" << std::hex << uint32_t{shown} << std::dec;
      }
    }
  }
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(e.vt), &pos);
  EXPECT_EQ(pos.row + 1, f.cursor_row) << context;
  EXPECT_EQ(pos.col + 1, f.cursor_col) << context;
  EXPECT_EQ(e.cursor_visible, f.cursor_visible) << context;
  EXPECT_EQ(e.lines_scrolled_off, 0) << context;
  EXPECT_FALSE(e.alternate_screen) << context;
}

}  // namespace vornex
