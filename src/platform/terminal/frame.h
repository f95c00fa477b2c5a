// The character cells of the text screen: what the console writes and the terminal shows.
#pragma once

#include <cstdint>
#include <vector>

namespace vornex {

// Light grey on black, the only colour the program uses.
inline constexpr uint8_t normal_colour = 0x07;

struct Cell {
  uint8_t code = ' ';
  uint8_t colour = normal_colour;
  bool operator==(const Cell&) const = default;
};

// Rows and columns count from 1. The cursor is where the next character goes.
struct Frame {
  int rows = 0;
  int cols = 0;
  std::vector<Cell> cells;
  int cursor_row = 1;
  int cursor_col = 1;
  bool cursor_visible = false;

  Cell& at(int row, int col) { return cells[(row - 1) * cols + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells[(row - 1) * cols + (col - 1)]; }
};

}  // namespace vornex
