// Whether a text is blank: the test that ends a question in the bank and refuses an
// empty answer at a prompt.
#pragma once

#include <string_view>

namespace vornex {

// True for an empty text or one of blanks (code 32) only; a tab is no blank.
bool is_blank(std::string_view text);

}  // namespace vornex
