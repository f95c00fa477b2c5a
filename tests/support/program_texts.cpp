#include "support/program_texts.h"

#include "services/number_text.h"

namespace vornex {

std::string trap_row(int16_t n) {
  std::string row = std::string(unexpected_error_text) + format_number(n);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

std::string not_found_rows() {
  std::string rows;
  for (std::string_view text : file_not_found_texts) {
    rows += text;
    rows += '\n';
  }
  return rows;
}

}  // namespace vornex
