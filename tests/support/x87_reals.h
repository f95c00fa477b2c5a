// The number services as they were once written over the x87's 80-bit long double, kept as
// the reference that the portable reals (services/real.h) must agree with bit for bit, and
// the exact conversions between the two. Only where long double is that format:
// VORNEX_X87_REFERENCE is 1 there and 0 elsewhere, where nothing else is defined.
#pragma once

#include <cfloat>

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define VORNEX_X87_REFERENCE 1
#else
#define VORNEX_X87_REFERENCE 0
#endif

#if VORNEX_X87_REFERENCE

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/real.h"

namespace vornex::x87 {

// --- conversions, both exact ---

inline long double to_long_double(const Real& x) {
  if (x.kind == RealKind::undefined) return std::numeric_limits<long double>::quiet_NaN();
  long double magnitude = std::numeric_limits<long double>::infinity();
  // ldexpl is exact whenever the result is representable, subnormals included.
  if (x.kind == RealKind::finite)
    magnitude = std::ldexp(static_cast<long double>(x.significand), x.exponent);
  return x.negative ? -magnitude : magnitude;
}

inline Real from_long_double(long double v) {
  Real x;
  if (std::isnan(v)) {
    x.kind = RealKind::undefined;
    return x;
  }
  x.negative = std::signbit(v);
  if (std::isinf(v)) {
    x.kind = RealKind::infinite;
    return x;
  }
  if (v == 0) return x;
  int power = 0;
  const long double fraction = std::frexp(std::fabs(v), &power);  // [0.5, 1), exact
  x.significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
  x.exponent = power - 64;
  return x;
}

// --- the old number services ---

inline void round_to_integer(long double x, int16_t& target, int16_t& pending) {
  const long double rounded = std::rintl(x);
  if (rounded >= -32768.0L && rounded <= 32767.0L) {
    target = static_cast<int16_t>(rounded);
    return;
  }
  if (pending == 0) pending = 6;
}

inline long double floor_value(long double x) {
  return std::floor(x);
}

inline long double random_fraction(uint32_t bits) {
  return static_cast<long double>(bits) / 2147483648.0L;
}

namespace detail {

constexpr uint64_t ten_to_7 = 10000000;

struct DecimalDigits {
  char digits[7];
  int count;
  int exponent;
};

inline DecimalDigits digits_of(uint64_t value, int exponent) {
  DecimalDigits d{};
  char text[8] = {};
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  d.count = static_cast<int>(end - text);
  while (d.count > 1 && text[d.count - 1] == '0') --d.count;
  std::copy(text, text + d.count, d.digits);
  d.exponent = exponent;
  return d;
}

inline DecimalDigits round_leading_digits(uint64_t leading8, int exponent) {
  uint64_t seven = leading8 / 10;
  if (leading8 % 10 >= 5) ++seven;
  if (seven == ten_to_7) {
    seven = ten_to_7 / 10;
    ++exponent;
  }
  return digits_of(seven, exponent);
}

inline DecimalDigits digits_of_integer(uint64_t m) {
  int count = 1;
  uint64_t scale = 1;
  while (m / scale >= 10) {
    scale *= 10;
    ++count;
  }
  const uint64_t drop = scale / 1000000;
  const uint64_t leading8 = m / (drop / 10);
  return round_leading_digits(leading8, count);
}

inline void scan_scientific(const char* text, char* digits, int wanted, int& exponent10) {
  int found = 0;
  const char* p = text;
  for (; *p != '\0' && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9' && found < wanted) digits[found++] = *p;
  }
  exponent10 = (*p == 'e') ? std::atoi(p + 1) : 0;
}

inline DecimalDigits digits_of_real(long double a) {
  constexpr int first_digits = 20;
  char text[64];
  std::snprintf(text, sizeof text, "%.*Le", first_digits - 1, a);
  char digits[first_digits];
  int exponent10 = 0;
  scan_scientific(text, digits, first_digits, exponent10);
  const bool carry_possible =
      std::all_of(digits + 8, digits + first_digits, [](char c) { return c == '0'; });
  if (carry_possible) {
    int binary_exponent = 0;
    const long double fraction = std::frexp(a, &binary_exponent);
    const auto significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
    const int lowest_bit = binary_exponent - 64 + std::countr_zero(significand);
    const int precision = exponent10 - std::min(lowest_bit, 0) + 1;
    std::vector<char> exact(static_cast<size_t>(precision) + 32);
    std::snprintf(exact.data(), exact.size(), "%.*Le", precision, a);
    scan_scientific(exact.data(), digits, 8, exponent10);
  }
  uint64_t leading8 = 0;
  for (int i = 0; i < 8; ++i) leading8 = leading8 * 10 + static_cast<uint64_t>(digits[i] - '0');
  return round_leading_digits(leading8, exponent10 + 1);
}

inline void append_digits(std::string& text, const DecimalDigits& d) {
  const int n = d.count;
  const int e = d.exponent;
  const std::string_view digits(d.digits, static_cast<size_t>(n));
  if (e >= n && e <= 7) {
    text += digits;
    text.append(static_cast<size_t>(e - n), '0');
  } else if (e > 0 && e < n) {
    text += digits.substr(0, static_cast<size_t>(e));
    text += '.';
    text += digits.substr(static_cast<size_t>(e));
  } else if (e <= 0 && n - e <= 7) {
    text += '.';
    text.append(static_cast<size_t>(-e), '0');
    text += digits;
  } else {
    text += digits[0];
    if (n > 1) {
      text += '.';
      text += digits.substr(1);
    }
    text += e > 7 ? "E+" : "E-";
    text += std::to_string(e > 7 ? e - 1 : 1 - e);
  }
}

inline int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

inline long double read_based_number(std::string_view text) {
  size_t i = 0;
  int base = 8;
  if (i < text.size()) {
    const char selector = text[i];
    if (selector == 'H' || selector == 'h') base = 16;
    if (selector == 'B' || selector == 'b') base = 2;
    const bool is_letter =
        base != 8 || selector == 'O' || selector == 'o' || selector == 'Q' || selector == 'q';
    if (is_letter) ++i;
  }
  uint32_t value = 0;
  bool any_digit = false;
  for (; i < text.size() && digit_value(text[i]) < base; ++i) {
    any_digit = true;
    if (value <= 65535) value = value * static_cast<uint32_t>(base) + digit_value(text[i]);
  }
  if (!any_digit || value > 65535) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

inline long double read_decimal_number(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string significand;
  int64_t scale = 0;
  bool seen_point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !seen_point) {
      seen_point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (significand.empty() && c == '0') {
      if (seen_point) --scale;
    } else if (significand.size() < 18) {
      significand += c;
      if (seen_point) --scale;
    } else if (!seen_point) {
      ++scale;
    }
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    int64_t exponent = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 10000);
    }
    exponent = std::min<int64_t>(exponent, 9999);
    scale += exponent_negative ? -exponent : exponent;
  }
  if (significand.empty()) return 0;
  const int64_t leading = scale + static_cast<int64_t>(significand.size()) - 1;
  if (leading >= 4932) return negative ? -0x1p127L : 0x1p127L;
  if (leading < -4933) return 0;
  significand += 'e';
  significand += std::to_string(scale);
  const long double magnitude = std::strtold(significand.c_str(), nullptr);
  return negative ? -magnitude : magnitude;
}

}  // namespace detail

namespace detail {

inline bool small_whole_magnitude(long double x, uint32_t& whole, bool& negative) {
  uint64_t significand = 0;
  uint16_t sign_exponent = 0;
  std::memcpy(&significand, &x, sizeof significand);
  std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&x) + 8, sizeof sign_exponent);
  const int power = (sign_exponent & 0x7FFF) - 16383;
  if (power < 0 || power > 23) return false;
  const int fraction_bits = 63 - power;
  if ((significand & ((uint64_t{1} << fraction_bits) - 1)) != 0) return false;
  whole = static_cast<uint32_t>(significand >> fraction_bits);
  negative = (sign_exponent & 0x8000) != 0;
  return true;
}

}  // namespace detail

// The number text; nothing for an infinite or undefined value, which raised error 6.
inline std::optional<std::string> format_number(long double x) {
  uint32_t whole = 0;
  bool whole_negative = false;
  if (detail::small_whole_magnitude(x, whole, whole_negative) && whole < detail::ten_to_7) {
    std::string text(9, ' ');
    if (whole_negative) text[0] = '-';
    char* end = std::to_chars(text.data() + 1, text.data() + 8, whole).ptr;
    text.resize(static_cast<size_t>(end - text.data()) + 1);
    return text;
  }
  if (!std::isfinite(x)) return std::nullopt;
  const bool negative = std::signbit(x) && x != 0;
  const long double a = std::fabs(x);
  if (a == 0) return " 0 ";
  std::string text(1, negative ? '-' : ' ');
  detail::DecimalDigits d;
  if (a < 18446744073709551616.0L && a == std::floor(a)) {
    d = detail::digits_of_integer(static_cast<uint64_t>(a));
  } else {
    d = detail::digits_of_real(a);
  }
  detail::append_digits(text, d);
  text += ' ';
  return text;
}

inline long double read_typed_number(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t' || line[start] == '\n'))
    ++start;
  line.remove_prefix(start);
  if (!line.empty() && line[0] == '&') return detail::read_based_number(line.substr(1));
  return detail::read_decimal_number(line);
}

}  // namespace vornex::x87

#endif
