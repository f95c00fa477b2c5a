// In-process console for tests: a fresh 25 x 80 screen model, keys from a real pipe, the
// text of a screen row and the cursor.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace vornex {

// Resets the error state (errors arrive as RaisedError exceptions in the test), opens a
// rows x cols screen model and arms the test's deadline (support/test_deadline.h).
void open_test_console(int rows = 25, int cols = 80);

// The line editor will read these bytes, as piped into the program, and then see the
// input end.
void type_keys(std::string_view bytes);

// A screen row's character codes, trailing blanks removed.
std::string screen_row(int row);

// The screen model's cursor, with its wrap-pending state.
struct Cursor {
  int row;
  int col;
  bool wrap_pending;
  bool operator==(const Cursor&) const = default;
};
Cursor cursor();
void PrintTo(const Cursor& c, std::ostream* os);

}  // namespace vornex
