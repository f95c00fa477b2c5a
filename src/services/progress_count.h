// A count shown at a fixed place of the screen, one step at a time (the bank's lines on
// row 4, the paper's questions on row 8), written on the screen model only when it can
// show.
//
// While the screen is shown only at the end (batch mode), only what the screen model holds
// then can be seen. Every count is written at the same place, and each is at least as long
// as the one before, so the last one covers all the cells the others wrote. So while the
// count fits on its row with room to spare and the row is not the bottom one
// (largest_count_shown_at_end), a step only notes the count, and the count is written when
// something else is about to be shown (the program's next screen text, a break, an error:
// the caller calls catch_up), as the prints of every step would have left it. Otherwise,
// and in live mode, every step is printed. Each step still meets the check point of
// print_count: with a break or an arithmetic error waiting, the count noted so far is
// written first and the step then printed the whole way, which ends or raises at that
// check as before.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/console.h"
#include "services/integer_text.h"

namespace vornex {

class ProgressCount {
 public:
  // The count printed at `row`, `col`: `label` (which may be empty) and the count's text
  // behind it, then the end of the line.
  ProgressCount(int16_t row, int16_t col, std::string_view label)
      : row_(row),
        col_(col),
        label_(label),
        quiet_up_to_(largest_count_shown_at_end(row, col + static_cast<int>(label.size()))) {}

  const CountText& count() const { return count_; }

  // The count goes up one and is shown, or noted to be written later.
  void step() {
    if (count_.value() < quiet_up_to_ && !check_point_stops()) {
      count_.increment();
      behind_ = true;
      return;
    }
    print_next();
  }

  // Whether what the screen model shows of the count may stay as it is for now: no
  // print of the count as it stands would be seen before catch_up.
  bool may_wait() const { return count_.value() <= quiet_up_to_ && !check_point_stops(); }

  // Writes the count on the screen model, as its own print did, if it has not been yet.
  void catch_up() {
    if (behind_) write_noted();
  }

 private:
  void print_next();
  void write_noted();

  int16_t row_;
  int16_t col_;
  std::string_view label_;
  CountText count_;
  int64_t quiet_up_to_;  // the largest count written only when it shows; -1: none
  bool behind_ = false;  // the screen model shows an earlier count than count_
};

}  // namespace vornex
