// The number text shared by the screen and the files, and the lenient reading of typed
// numbers.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "services/error_numbers.h"
#include "services/errors.h"
#include "services/number_text.h"

namespace vornex {

namespace {

constexpr int significant_digits = 7;
constexpr uint64_t ten_to_7 = 10000000;

// |x| = 0.d1..dn x 10^exponent, with n from 1 to 7 and dn not 0.
struct DecimalDigits {
  char digits[significant_digits];
  int count;
  int exponent;
};

// `value` (1 to 10^7 - 1) holds the digits, `exponent` places them.
DecimalDigits digits_of(uint64_t value, int exponent) {
  DecimalDigits d{};
  char text[significant_digits + 1] = {};
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  d.count = static_cast<int>(end - text);
  while (d.count > 1 && text[d.count - 1] == '0') --d.count;
  std::copy(text, text + d.count, d.digits);
  d.exponent = exponent;
  return d;
}

// Rounds the leading 8 digits of an exact value half up to 7. `leading8` holds them
// (10^7 to 10^8 - 1) and the value is 0.(leading8) x 10^exponent.
DecimalDigits round_leading_digits(uint64_t leading8, int exponent) {
  uint64_t seven = leading8 / 10;
  if (leading8 % 10 >= 5) ++seven;
  if (seven == ten_to_7) {
    seven = ten_to_7 / 10;
    ++exponent;
  }
  return digits_of(seven, exponent);
}

// An integral magnitude of at least 10^7: the remainder decides the rounding exactly.
DecimalDigits digits_of_integer(uint64_t m) {
  int count = 1;
  uint64_t scale = 1;  // 10^(count - 1)
  while (m / scale >= 10) {
    scale *= 10;
    ++count;
  }
  // count is at least 8 here, so the eighth digit exists.
  const uint64_t drop = scale / 1000000;  // 10^(count - 7)
  const uint64_t leading8 = m / (drop / 10);
  return round_leading_digits(leading8, count);
}

// Reads "d.ddd...e+X" as printed by %Le: the first `wanted` digits and X.
void scan_scientific(const char* text, char* digits, int wanted, int& exponent10) {
  int found = 0;
  const char* p = text;
  for (; *p != '\0' && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9' && found < wanted) digits[found++] = *p;
  }
  exponent10 = (*p == 'e') ? std::atoi(p + 1) : 0;
}

// Any finite positive magnitude, by the exact decimal expansion of its binary value.
DecimalDigits digits_of_real(Real a) {
  // printf rounds the exact value half-even at its last digit. With 20 digits, the first
  // 8 are the exact ones unless a carry ran through digits 9 to 20, which then read as
  // zeros; only then is the full expansion printed.
  constexpr int first_digits = 20;
  char text[64];
  std::snprintf(text, sizeof text, "%.*Le", first_digits - 1, a);
  char digits[first_digits];
  int exponent10 = 0;
  scan_scientific(text, digits, first_digits, exponent10);
  const bool carry_possible =
      std::all_of(digits + 8, digits + first_digits, [](char c) { return c == '0'; });
  if (carry_possible) {
    // The lowest set bit of a's 64-bit significand is worth 2^lowest_bit. A value whose
    // last bit is 2^-k has exactly k decimal places; an integral one needs no places.
    int binary_exponent = 0;
    const Real fraction = std::frexp(a, &binary_exponent);
    const auto significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
    const int lowest_bit = binary_exponent - 64 + std::countr_zero(significand);
    // exponent10 may be one too high after a carry: that only prints more digits.
    const int precision = exponent10 - std::min(lowest_bit, 0) + 1;
    std::vector<char> exact(static_cast<size_t>(precision) + 32);
    std::snprintf(exact.data(), exact.size(), "%.*Le", precision, a);
    scan_scientific(exact.data(), digits, 8, exponent10);
  }
  uint64_t leading8 = 0;
  for (int i = 0; i < 8; ++i) leading8 = leading8 * 10 + static_cast<uint64_t>(digits[i] - '0');
  return round_leading_digits(leading8, exponent10 + 1);
}

void append_exponent(std::string& text, char sign, int value) {
  text += 'E';
  text += sign;
  text += std::to_string(value);
}

// The five forms, chosen by the place of the decimal point.
void append_digits(std::string& text, const DecimalDigits& d) {
  const int n = d.count;
  const int e = d.exponent;
  const std::string_view digits(d.digits, static_cast<size_t>(n));
  if (e >= n && e <= significant_digits) {
    text += digits;
    text.append(static_cast<size_t>(e - n), '0');
  } else if (e > 0 && e < n) {
    text += digits.substr(0, static_cast<size_t>(e));
    text += '.';
    text += digits.substr(static_cast<size_t>(e));
  } else if (e <= 0 && n - e <= significant_digits) {
    text += '.';
    text.append(static_cast<size_t>(-e), '0');
    text += digits;
  } else {
    text += digits[0];
    if (n > 1) {
      text += '.';
      text += digits.substr(1);
    }
    if (e > significant_digits) {
      append_exponent(text, '+', e - 1);
    } else {
      append_exponent(text, '-', 1 - e);
    }
  }
}

// The magnitude and sign of x when it is a whole number from 1 to 2^24 - 1, read from
// the bits of the 80-bit format: the x87 rounding-mode switches that a conversion costs
// would dominate the common case.
static_assert(std::numeric_limits<Real>::digits == 64 && std::numeric_limits<Real>::is_iec559);
bool small_whole_magnitude(Real x, uint32_t& whole, bool& negative) {
  uint64_t significand = 0;
  uint16_t sign_exponent = 0;
  std::memcpy(&significand, &x, sizeof significand);
  std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&x) + 8, sizeof sign_exponent);
  const int power = (sign_exponent & 0x7FFF) - 16383;  // of the significand's top bit
  if (power < 0 || power > 23) return false;
  const int fraction_bits = 63 - power;
  if ((significand & ((uint64_t{1} << fraction_bits) - 1)) != 0) return false;
  whole = static_cast<uint32_t>(significand >> fraction_bits);
  negative = (sign_exponent & 0x8000) != 0;
  return true;
}

}  // namespace

std::string format_number(Real x) {
  uint32_t whole = 0;
  bool whole_negative = false;
  if (small_whole_magnitude(x, whole, whole_negative) && whole < ten_to_7) {
    // Whole numbers of up to 7 digits, every number the program shows, are their digits.
    // Written in place: sign, up to 7 digits, blank.
    std::string text(9, ' ');
    if (whole_negative) text[0] = '-';
    char* end = std::to_chars(text.data() + 1, text.data() + 8, whole).ptr;
    text.resize(static_cast<size_t>(end - text.data()) + 1);
    return text;
  }
  if (!std::isfinite(x)) raise_error(error_overflow);
  const bool negative = std::signbit(x) && x != 0;
  const Real a = std::fabs(x);
  if (a == 0) return " 0 ";
  std::string text(1, negative ? '-' : ' ');
  DecimalDigits d;
  // 2^64 is exact in a long double; below it an integral value fits in 64 bits.
  if (a < 18446744073709551616.0L && a == std::floor(a)) {
    d = digits_of_integer(static_cast<uint64_t>(a));
  } else {
    d = digits_of_real(a);
  }
  append_digits(text, d);
  text += ' ';
  return text;
}

namespace {

// A digit's value in bases up to 16; 99 for anything else.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

bool is_decimal_digit(char c) {
  return c >= '0' && c <= '9';
}

// The 16-bit forms after "&": the bits as a signed number; no digit or too large gives 0.
Real read_based_number(std::string_view text) {
  size_t i = 0;
  int base = 8;
  if (i < text.size()) {
    const char selector = text[i];
    if (selector == 'H' || selector == 'h') base = 16;
    if (selector == 'B' || selector == 'b') base = 2;
    // Any other character leaves base 8 and is read as the first digit.
    const bool is_letter =
        base != 8 || selector == 'O' || selector == 'o' || selector == 'Q' || selector == 'q';
    if (is_letter) ++i;
  }
  uint32_t value = 0;
  bool any_digit = false;
  for (; i < text.size() && digit_value(text[i]) < base; ++i) {
    any_digit = true;
    // Once past 65535 the answer is 0 whatever follows; stop growing.
    if (value <= 65535) value = value * static_cast<uint32_t>(base) + digit_value(text[i]);
  }
  if (!any_digit || value > 65535) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

constexpr int max_significant_digits = 18;
constexpr int64_t max_exponent = 9999;
// Decimal exponents of the leading digit at which a typed value leaves the range.
constexpr int64_t too_large_exponent = 4932;
constexpr int64_t too_small_exponent = -4933;

Real read_decimal_number(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The value is significand x 10^scale, the significand being up to 18 digits.
  std::string significand;
  int64_t scale = 0;
  bool seen_point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !seen_point) {
      seen_point = true;
      continue;
    }
    if (!is_decimal_digit(c)) break;
    if (significand.empty() && c == '0') {
      if (seen_point) --scale;
    } else if (significand.size() < max_significant_digits) {
      significand += c;
      if (seen_point) --scale;
    } else if (!seen_point) {
      ++scale;  // a digit past the 18th only moves the point
    }
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    int64_t exponent = 0;
    for (; i < text.size() && is_decimal_digit(text[i]); ++i) {
      exponent = std::min(exponent * 10 + (text[i] - '0'), max_exponent + 1);
    }
    exponent = std::min(exponent, max_exponent);
    scale += exponent_negative ? -exponent : exponent;
  }
  // No digit, or only zeros.
  if (significand.empty()) return 0;
  // The leading digit stands at 10^leading, so leading alone decides both limits.
  const int64_t leading = scale + static_cast<int64_t>(significand.size()) - 1;
  if (leading >= too_large_exponent) return negative ? -0x1p127L : 0x1p127L;
  if (leading < too_small_exponent) return 0;
  // strtold rounds the exact decimal value correctly to a long double.
  significand += 'e';
  significand += std::to_string(scale);
  const Real magnitude = std::strtold(significand.c_str(), nullptr);
  return negative ? -magnitude : magnitude;
}

}  // namespace

Real read_typed_number(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t' || line[start] == '\n'))
    ++start;
  line.remove_prefix(start);
  if (!line.empty() && line[0] == '&') return read_based_number(line.substr(1));
  return read_decimal_number(line);
}

}  // namespace vornex
