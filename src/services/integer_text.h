// Whole numbers as the number text, with every digit: counts and numbers of papers and
// questions may pass the seven digits that the number text of a real keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vornex {

// The number text of a whole number, with all its digits: the same text as format_number
// up to 9,999,999, and no exponent above it.
std::string format_integer(int64_t n);

// A count that goes up one at a time, held as its number text (format_integer of its
// value), so that each step changes only the digits that change.
class CountText {
 public:
  void increment() {
    ++value_;
    // Nine steps in ten change the last digit alone.
    char& last = digits_[sizeof digits_ - 2];
    if (last != '9') {
      ++last;
    } else {
      carry();
    }
  }
  int64_t value() const { return value_; }
  std::string_view text() const { return {digits_ + start_ - 1, sizeof digits_ - start_ + 1}; }

 private:
  // The last digit was a nine: it and the nines before it turn to noughts, and the digit
  // before them goes up one, or a one goes in front when they were all nines.
  void carry();

  // The digits end just before the last place, which holds the trailing blank; the place
  // before the first digit holds the blank of the sign.
  char digits_[22] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '0', ' '};
  std::size_t start_ = 20;  // the first digit
  int64_t value_ = 0;
};

}  // namespace vornex
