// The number text shared by the screen and the files, and the lenient reading of typed
// numbers.
#include <algorithm>
#include <charconv>
#include <string>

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

// Any finite magnitude other than 0, from its exact value.
DecimalDigits digits_of_real(const Real& x) {
  const LeadingDigits leading = leading_decimal_digits(x);
  return round_leading_digits(leading.leading8, leading.exponent);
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

// The magnitude of x when it is a whole number from 1 to 2^24 - 1. Its top bit is then
// worth 2^0 to 2^23, so the exponent lies from -63 to -40.
bool small_whole_magnitude(const Real& x, uint32_t& whole) {
  if (x.kind != RealKind::finite || x.exponent < -63 || x.exponent > -40) return false;
  const int fraction_bits = -x.exponent;
  if ((x.significand & ((uint64_t{1} << fraction_bits) - 1)) != 0) return false;
  whole = static_cast<uint32_t>(x.significand >> fraction_bits);
  return true;
}

}  // namespace

std::string format_number(Real x) {
  uint32_t whole = 0;
  if (small_whole_magnitude(x, whole) && whole < ten_to_7) {
    // Whole numbers of up to 7 digits, every number the program shows, are their digits.
    // Written in place: sign, up to 7 digits, blank.
    std::string text(9, ' ');
    if (x.negative) text[0] = '-';
    char* end = std::to_chars(text.data() + 1, text.data() + 8, whole).ptr;
    text.resize(static_cast<size_t>(end - text.data()) + 1);
    return text;
  }
  if (x.kind != RealKind::finite) raise_error(error_overflow);
  if (x.significand == 0) return " 0 ";
  std::string text(1, x.negative ? '-' : ' ');
  append_digits(text, digits_of_real(x));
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
  uint64_t significand = 0;
  int significand_digits = 0;
  int64_t scale = 0;
  bool seen_point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !seen_point) {
      seen_point = true;
      continue;
    }
    if (!is_decimal_digit(c)) break;
    if (significand_digits == 0 && c == '0') {
      if (seen_point) --scale;
    } else if (significand_digits < max_significant_digits) {
      significand = significand * 10 + static_cast<uint64_t>(c - '0');
      ++significand_digits;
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
  if (significand_digits == 0) return 0;
  // The leading digit stands at 10^leading, so leading alone decides both limits.
  const int64_t leading = scale + significand_digits - 1;
  if (leading >= too_large_exponent) return make_real(negative, 1, 127);
  if (leading < too_small_exponent) return 0;
  // Within the limits the scale lies from -4950 to 4931.
  return decimal_to_real(negative, significand, static_cast<int32_t>(scale));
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
