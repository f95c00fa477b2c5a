// The screen model as a console's own character cells, for a console that takes no escape
// sequences: each cell its glyph as one UTF-16 unit and its colour as the console's
// attribute bits, which are the PC's (foreground in the low four bits, background in the
// high four). Pure, so the cells can be checked without a console.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/terminal/frame.h"
#include "platform/terminal/frame_render.h"

namespace vornex {

struct ConsoleCell {
  char16_t unit = u' ';
  uint16_t attributes = normal_colour;
  bool operator==(const ConsoleCell&) const = default;
};

// The cells of `frame`, row by row: the glyph of each character code, in the cell's colour,
// or in `default_attributes` (the console's own colours) for CellColours::terminal_default.
std::vector<ConsoleCell> console_cells(const Frame& frame, CellColours colours,
                                       uint16_t default_attributes);

}  // namespace vornex
