// The screen model turned into text, apart from any terminal: the final screen as plain
// lines, and the escape sequences that bring a terminal from one frame to the next. Pure,
// so what the terminal is sent can be checked without one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/frame.h"

namespace vornex {

// The terminal's default colours, and the cursor shown or hidden.
inline constexpr std::string_view default_colours = "\x1b[0m";
inline constexpr std::string_view hide_cursor = "\x1b[?25l";
inline constexpr std::string_view show_cursor = "\x1b[?25h";

// The colours the cells are drawn in: the screen's own (light grey on black), or the
// terminal's default colours.
enum class CellColours : uint8_t { own, terminal_default };

// Appends the move of the terminal's cursor to row `row`, column `col` (from 1).
void append_move(std::string& out, int row, int col);

// Rows 1..H as glyphs, trailing blanks and trailing empty rows left out, each row
// ended by a line feed.
std::string frame_text(const Frame& frame);
// Terminal output that turns `before` into `now` (everything when `before` is null or of
// another size), the cells in `colours`, ending with the cursor placed and shown or hidden.
std::string frame_difference(const Frame* before, const Frame& now, CellColours colours);
// Terminal output that leaves the screen to the shell: default colours, and the cursor
// shown at column 1 of row `row`, or of a fresh row scrolled up when `row` is below the
// last of `rows`.
std::string leaving_text(int row, int rows);

}  // namespace vornex
