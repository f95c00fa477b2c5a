#include "services/integer_text.h"

#include <charconv>

namespace vornex {

std::string format_integer(int64_t n) {
  // The sign position, up to 19 digits, one trailing blank.
  char text[22];
  text[0] = n < 0 ? '-' : ' ';
  // The magnitude as unsigned, so that the most negative value has one too.
  const uint64_t magnitude =
      n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  char* end = std::to_chars(text + 1, text + sizeof text - 1, magnitude).ptr;
  *end++ = ' ';
  return std::string(text, end);
}

void CountText::carry() {
  std::size_t at = sizeof digits_ - 1;  // the trailing blank
  while (at-- > start_) {
    if (digits_[at] != '9') {
      ++digits_[at];
      return;
    }
    digits_[at] = '0';
  }
  digits_[--start_] = '1';  // all nines: one digit more
}

}  // namespace vornex
