#include "services/blank_text.h"

#include <cstdint>
#include <cstring>

namespace vornex {

bool is_blank(std::string_view text) {
  // Eight characters at a time: every line of the bank is looked at, most of them 80
  // characters long once padded.
  constexpr uint64_t eight_blanks = 0x2020202020202020;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t eight;
    std::memcpy(&eight, text.data() + i, sizeof eight);
    if (eight != eight_blanks) return false;
  }
  for (; i < text.size(); ++i) {
    if (text[i] != ' ') return false;
  }
  return true;
}

}  // namespace vornex
