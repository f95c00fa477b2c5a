#include "platform/terminal/console_cells.h"

#include <string_view>

#include "platform/terminal/glyphs.h"

namespace vornex {

namespace {

// The glyph of `code` as one UTF-16 unit: every glyph of the table lies below U+FFFF, in
// one to three UTF-8 bytes.
char16_t glyph_unit(unsigned char code) {
  const std::string_view g = glyph_of(code);
  const auto b = [&](std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(g[i]));
  };
  if (g.size() == 1) return b(0);
  if (g.size() == 2) return static_cast<char16_t>(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
  return static_cast<char16_t>(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
}

}  // namespace

std::vector<ConsoleCell> console_cells(const Frame& frame, CellColours colours,
                                       uint16_t default_attributes) {
  std::vector<ConsoleCell> cells;
  cells.reserve(frame.cells.size());
  for (const Cell& cell : frame.cells) {
    const uint16_t attributes = colours == CellColours::own ? cell.colour : default_attributes;
    cells.push_back({glyph_unit(cell.code), attributes});
  }
  return cells;
}

}  // namespace vornex
