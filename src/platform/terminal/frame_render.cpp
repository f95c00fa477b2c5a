#include "platform/terminal/frame_render.h"

#include <algorithm>

#include "platform/terminal/glyphs.h"

namespace vornex {

namespace {

// Light grey on black for the cells; the default colours for anything else.
constexpr std::string_view cell_colours = "\x1b[37;40m";

}  // namespace

void append_move(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

std::string frame_text(const Frame& frame) {
  std::string text;
  std::size_t kept = 0;  // the text up to the last row that is not empty
  for (int r = 1; r <= frame.rows; ++r) {
    const std::size_t row_start = text.size();
    for (int c = 1; c <= frame.cols; ++c) text += glyph_of(frame.at(r, c).code);
    // Only the blank glyph holds a space byte, so trailing blanks can be cut bytewise.
    while (text.size() > row_start && text.back() == ' ') text.pop_back();
    const bool empty = text.size() == row_start;
    text += '\n';
    if (!empty) kept = text.size();
  }
  text.resize(kept);
  return text;
}

std::string frame_difference(const Frame* before, const Frame& now, CellColours colours) {
  constexpr int short_gap = 4;
  std::string out;
  const bool full = before == nullptr || before->rows != now.rows || before->cols != now.cols;
  // Where the terminal's cursor stands while cells are written; 0 when not known.
  int at_row = 0;
  int at_col = 0;
  if (full) {
    out += default_colours;
    out += "\x1b[H\x1b[2J";
    out += hide_cursor;
    at_row = 1;
    at_col = 1;
  }
  const bool coloured = colours == CellColours::own;
  bool colours_set = false;
  for (int r = 1; r <= now.rows; ++r) {
    for (int c = 1; c <= now.cols; ++c) {
      const Cell& cell = now.at(r, c);
      if (!full && before->at(r, c) == cell) continue;
      if (!colours_set) {
        // The cursor would flicker along while the cells are written.
        if (!full && before->cursor_visible) out += hide_cursor;
        if (coloured) out += cell_colours;
        colours_set = true;
      }
      if (at_row == r && at_col < c && c - at_col <= short_gap) {
        // A few unchanged cells cost less written again than skipped with a move.
        for (int k = at_col; k < c; ++k) out += glyph_of(now.at(r, k).code);
      } else if (at_row != r || at_col != c) {
        append_move(out, r, c);
      }
      out += glyph_of(cell.code);
      // After the last column the terminal waits to wrap: the next cell needs a move.
      at_row = c < now.cols ? r : 0;
      at_col = c + 1;
    }
  }
  if (colours_set && coloured) out += default_colours;
  append_move(out, std::clamp(now.cursor_row, 1, std::max(1, now.rows)),
              std::clamp(now.cursor_col, 1, std::max(1, now.cols)));
  out += now.cursor_visible ? show_cursor : hide_cursor;
  return out;
}

std::string leaving_text(int row, int rows) {
  std::string out(default_colours);
  if (row <= rows) {
    append_move(out, row, 1);
  } else {
    append_move(out, rows, 1);
    out += '\n';
  }
  out += show_cursor;
  return out;
}

}  // namespace vornex
