// format_number over every kind of real: its text, read back as a typed number, is the value
// rounded half up to 7 significant digits; an infinite or undefined value raises error 6.
// What the rounded value should be is worked out with the x87's long double and the C
// library's exact printing, so the target checks only where long double is that format.
//
// The first byte chooses where the real comes from: the 80-bit pattern of the next ten
// bytes (every valid encoding, subnormals included), or the rest read as a typed line,
// which reaches decimal ties such as 1234567.5 that random bits hardly ever hit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "services/console.h"
#include "support/x87_reals.h"

#if VORNEX_X87_REFERENCE

namespace vornex {
namespace {

// The first 8 significant digits of a > 0, cut (not rounded), and E with
// a = 0.d1d2... x 10^E.
void leading_digits(long double a, char digits[8], int& exponent) {
  char text[64];
  std::snprintf(text, sizeof text, "%.30Le", a);  // d.ddd...e+X: 31 digits, rounded
  const auto scan = [&](const char* t) {
    int found = 0;
    const char* p = t;
    for (; *p != 'e'; ++p) {
      if (*p >= '0' && *p <= '9' && found < 8) digits[found++] = *p;
    }
    exponent = std::atoi(p + 1) + 1;
  };
  scan(text);
  // Digits 9 to 31 all zero: a carry of the rounding may have reached the first eight.
  // Then the whole exact expansion decides (no long double needs more than 12,000 digits).
  bool all_zero = true;
  int seen = 0;
  for (const char* p = text; *p != 'e'; ++p) {
    if (*p < '0' || *p > '9') continue;
    if (++seen > 8 && *p != '0') all_zero = false;
  }
  if (all_zero) {
    std::vector<char> exact(12100);
    std::snprintf(exact.data(), exact.size(), "%.12000Le", a);
    scan(exact.data());
  }
}

// What read_typed_number gives for x rounded to 7 significant digits, half up.
long double expected_reread(long double x) {
  const long double a = std::fabs(x);
  if (a == 0) return 0;
  char digits[8];
  int exponent = 0;
  leading_digits(a, digits, exponent);
  long seven = 0;
  for (int i = 0; i < 7; ++i) seven = seven * 10 + (digits[i] - '0');
  if (digits[7] >= '5') ++seven;
  if (seven == 10000000) {
    seven = 1000000;
    ++exponent;
  }
  // The typed-number reader keeps a leading digit of 10^4932 or more as 2^127 and gives
  // 0 below 10^-4933.
  const int leading = exponent - 1;
  const bool negative = std::signbit(x);
  if (leading >= 4932) return negative ? -0x1p127L : 0x1p127L;
  if (leading < -4933) return 0;
  const std::string text = std::to_string(seven) + "e" + std::to_string(exponent - 7);
  const long double magnitude = std::strtold(text.c_str(), nullptr);
  return negative ? -magnitude : magnitude;
}

void check_form(const std::string& text, long double x) {
  if (text.size() < 3 || text.back() != ' ') std::abort();
  const bool negative = std::signbit(x) && x != 0;
  if (text[0] != (negative ? '-' : ' ')) std::abort();
  const std::string_view body(text.data() + 1, text.size() - 2);
  const std::size_t e = body.find('E');
  const std::string_view mantissa = body.substr(0, e);
  int digit_count = 0;
  for (char c : mantissa) {
    if (c >= '0' && c <= '9') {
      ++digit_count;
    } else if (c != '.') {
      std::abort();
    }
  }
  // Every form writes at most 7 digits, the zeros that place the point included.
  if (digit_count < 1 || digit_count > 7) std::abort();
  // Whole numbers below 10^7, every number the program shows, are their plain digits.
  if (x == std::floor(x) && std::fabs(x) < 1e7L && body.find_first_of(".E") != body.npos)
    std::abort();
}

}  // namespace
}  // namespace vornex

#endif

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
  if ((data[0] & 1) == 0) {
    if (size < 11) return 0;
    x = real_from_x87_bytes(data + 1);
  } else {
    x = read_typed_number(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (data[0] & 2) x.negative = !x.negative;
  }
  const long double value = x87::to_long_double(x);

  std::string text;
  try {
    text = format_number(x);
  } catch (const RaisedError& e) {
    if (x.kind == RealKind::finite || e.number != 6) std::abort();
    return 0;
  }
  if (x.kind != RealKind::finite) std::abort();  // must have raised 6
  check_form(text, value);
  const Real reread = read_typed_number(text);
  const long double expected = expected_reread(value);
  if (reread != x87::from_long_double(expected)) {
    std::fprintf(stderr, "%.25Lg gives \"%s\", read back as %.25Lg, not %.25Lg\n", value,
                 text.c_str(), x87::to_long_double(reread), expected);
    std::abort();
  }
#else
  (void)data;
  (void)size;
#endif
  return 0;
}
