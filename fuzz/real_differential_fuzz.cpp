// The portable reals against the x87's 80-bit long double, bit for bit: a typed line reads
// to the same real, and any real gives the same number text (or error 6), the same 16-bit
// integer or pending error, and the same floor. Only where long double is that format.
//
// The first byte chooses where the real comes from: the 80-bit pattern of the next ten
// bytes, or the rest read as a typed line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "services/console.h"
#include "support/test_numbers.h"
#include "support/x87_reals.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vornex::close_fuzz_display();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if VORNEX_X87_REFERENCE
  using namespace vornex;
  if (size < 1) return 0;
  reset_fuzz_errors();
  Real x;
  long double old = 0;
  if ((data[0] & 1) == 0) {
    if (size < 11) return 0;
    x = real_from_x87_bytes(data + 1);
    old = x87::to_long_double(x);
    if (x87::from_long_double(old) != x) std::abort();  // the two layouts agree
  } else {
    const std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
    x = read_typed_number(line);
    old = x87::read_typed_number(line);
    if (x != x87::from_long_double(old)) {
      std::fprintf(stderr, "\"%.*s\" reads as %.25Lg, x87 %.25Lg\n", static_cast<int>(line.size()),
                   line.data(), x87::to_long_double(x), old);
      std::abort();
    }
  }

  std::string text = "error 6";
  try {
    text = format_number(x);
  } catch (const RaisedError& e) {
    if (e.number != 6) std::abort();
    reset_fuzz_errors();
  }
  const std::string old_text = x87::format_number(old).value_or("error 6");
  if (text != old_text) {
    std::fprintf(stderr, "%.25Lg: \"%s\", x87 \"%s\"\n", old, text.c_str(), old_text.c_str());
    std::abort();
  }

  int16_t target = 1234;
  int16_t old_target = 1234;
  int16_t old_pending = 0;
  round_to_integer(x, target);
  x87::round_to_integer(old, old_target, old_pending);
  if (target != old_target || pending_arithmetic_error != old_pending) std::abort();

  if (floor_value(x) != x87::from_long_double(x87::floor_value(old))) std::abort();
#else
  (void)data;
  (void)size;
#endif
  return 0;
}
