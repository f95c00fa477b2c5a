// The typed-number reader over arbitrary lines: it never fails, and what it gives is a
// finite real whose leading digit stands at 10^-4933 to 10^4931, or 0, or 2^127 with a sign
// (a value too large to keep).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "services/console.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vornex::close_fuzz_display();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vornex;
  // A typed line holds at most 255 characters, but the reader takes any text.
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  reset_fuzz_errors();
  Real value;
  try {
    value = read_typed_number(line);
  } catch (const RaisedError&) {
    std::abort();  // typed text is never refused
  }
  if (value.kind != RealKind::finite) std::abort();
  if (value.significand != 0 && value != make_real(value.negative, 1, 127)) {
    // Magnitudes of 10^4932 or more come back as 2^127; those below 10^-4933 as 0. (Just
    // above 10^-4933, where fewer bits are kept, the rounding may land just below it.)
    const int32_t leading = leading_decimal_digits(value).exponent - 1;
    if (leading < -4934 || leading > 4931) std::abort();
  }
  // The "&" forms are 16-bit numbers.
  std::size_t start = line.find_first_not_of(" \t\n");
  if (start != std::string_view::npos && line[start] == '&') {
    int16_t whole = 0;
    round_to_integer(value, whole);
    if (pending_arithmetic_error != 0 || value != whole) std::abort();
  }
  return 0;
}
