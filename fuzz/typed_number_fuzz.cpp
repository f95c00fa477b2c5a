// The typed-number reader over arbitrary lines: it never fails, and what it gives is a
// finite real or 2^127 with a sign (a value too large to keep).
#include <cmath>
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
  Real value = 0;
  try {
    value = read_typed_number(line);
  } catch (const RaisedError&) {
    std::abort();  // typed text is never refused
  }
  // Magnitudes of 10^4932 or more come back as 2^127; those below 10^-4933 as 0.
  if (!std::isfinite(value) || std::fabs(value) >= 1e4932L) std::abort();
  if (value != 0 && std::fabs(value) < 1e-4933L) std::abort();
  // The "&" forms are 16-bit numbers.
  std::size_t start = line.find_first_not_of(" \t\n");
  if (start != std::string_view::npos && line[start] == '&') {
    if (value != std::floor(value) || value < -32768 || value > 32767) std::abort();
  }
  return 0;
}
