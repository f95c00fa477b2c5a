// Console services: the text screen, written at a cursor placed by row and column.
// Prompts are answered through the line editor (services/line_editor.h).
//
// The screen is a model of H x W cells (services/screen.h); the terminal
// (platform/terminal/terminal.h) shows it. Every operation works on the model alone, so the logic
// runs without a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/integer_text.h"
#include "services/number_text.h"
#include "services/numbers.h"
#include "services/screen.h"

namespace vornex {

// Sets up an empty screen of rows x cols with the cursor at (cursor_row, cursor_col),
// hidden. The break request is left as it is: one that came since the break signals were
// installed still ends the program at the first check point.
void open_console(int rows, int cols, int cursor_row = 1, int cursor_col = 1);

void clear_screen();
// Error 5 when the position is off the screen; the cursor does not move then.
void locate(int16_t row, int16_t col);
void print_text(std::string_view text);
// Raises a pending arithmetic error first; otherwise writes format_number(x) as print_text.
void print_number(Real x);
// The same for a whole number, written as format_integer(n).
void print_integer(int64_t n);

// The same as print_integer(count.value()).
void print_count(const CountText& count);
void end_line();

// Writes characters at the cursor with wrapping and scrolling, and nothing else:
// no break check and no move to the next row. The unhandled-error report uses it.
void write_characters(std::string_view text);

// A break check point: a pending break request ends the program here.
void check_break();
// The end by a break request: keys typed ahead are discarded, and the program ends with
// break_exit_status.
[[noreturn]] void end_by_break();

// Brings the terminal up to date with the screen model now, not at the next frame.
void flush_screen();

// Whether the screen model is shown only when the program ends (batch mode): nothing is
// drawn while it runs, so what is written over again before the end may be written once,
// as long as the screen model ends the same.
bool screen_shown_only_at_end();
// The largest count that a counter shown at `row`, from `col` on (a blank, its digits and a
// blank), may leave unwritten until something else shows the screen: while the screen is
// shown only at the end, row is not the bottom row and the count ends before the row's last
// column (no wrap or scroll to work out). -1 when every count must be written as it comes.
int64_t largest_count_shown_at_end(int16_t row, int col);
// Whether the next check point would end or raise instead of writing a number: a break
// request or an arithmetic error is waiting.
bool check_point_stops();

}  // namespace vornex
