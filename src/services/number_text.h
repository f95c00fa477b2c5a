// Number text: the form in which numbers are shown and written to files, and the lenient
// reading of typed numbers. Pure functions of their arguments, apart from raising errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/numbers.h"

namespace vornex {

// The number text: sign position, up to 7 significant digits, one trailing blank.
// Error 6 for an infinite or undefined value.
std::string format_number(Real x);

// A typed line read as a number, by the lenient rules of prompt_number.
Real read_typed_number(std::string_view line);

}  // namespace vornex
