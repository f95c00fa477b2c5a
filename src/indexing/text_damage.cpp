#include "indexing/text_damage.h"

#include <algorithm>
#include <array>

#include "services/utf8_characters.h"

namespace vornex {

namespace {

constexpr uint8_t tab = 0x09;
constexpr uint8_t vertical_tab = 0x0B;
constexpr uint8_t form_feed = 0x0C;
constexpr uint8_t delete_byte = 0x7F;
constexpr uint8_t latin1_no_break_space = 0xA0;

// The ASCII names of the control bytes, 0x00 to 0x1F.
constexpr std::array<std::string_view, 32> control_names = {
    "a NUL byte",
    "a start of heading",
    "a start of text",
    "an end of text",
    "an end of transmission",
    "an enquiry",
    "an acknowledge",
    "a bell",
    "a backspace",
    "a tab",
    "a line feed",
    "a vertical tab",
    "a form feed",
    "a carriage return",
    "a shift out",
    "a shift in",
    "a data link escape",
    "a device control 1",
    "a device control 2",
    "a device control 3",
    "a device control 4",
    "a negative acknowledge",
    "a synchronous idle",
    "an end of transmission block",
    "a cancel",
    "an end of medium",
    "an end-of-text mark",
    "an escape",
    "a file separator",
    "a group separator",
    "a record separator",
    "a unit separator",
};

std::string hex_byte(uint8_t byte) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  return std::string("0x") + digits[byte >> 4] + digits[byte & 0xF];
}

// The code point of the well-formed UTF-8 character of `length` bytes at `text[at]`.
char32_t code_point(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[at + i]); };
  if (length == 1) return byte(0);
  char32_t c = byte(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  return c;
}

// The name of a Unicode space that shows nothing, or empty for any other character.
std::string unicode_space_name(char32_t c) {
  struct Space {
    char32_t code;
    std::string_view name;
  };
  static constexpr Space spaces[] = {
      {0x00A0, "a non-breaking space"},
      {0x1680, "an Ogham space mark (U+1680)"},
      {0x2000, "an en quad (U+2000)"},
      {0x2001, "an em quad (U+2001)"},
      {0x2002, "an en space (U+2002)"},
      {0x2003, "an em space (U+2003)"},
      {0x2004, "a three-per-em space (U+2004)"},
      {0x2005, "a four-per-em space (U+2005)"},
      {0x2006, "a six-per-em space (U+2006)"},
      {0x2007, "a figure space (U+2007)"},
      {0x2008, "a punctuation space (U+2008)"},
      {0x2009, "a thin space (U+2009)"},
      {0x200A, "a hair space (U+200A)"},
      {0x200B, "a zero-width space (U+200B)"},
      {0x202F, "a narrow non-breaking space (U+202F)"},
      {0x205F, "a medium mathematical space (U+205F)"},
      {0x3000, "an ideographic space (U+3000)"},
      {0xFEFF, "a byte-order mark (U+FEFF)"},
  };
  for (const Space& s : spaces) {
    if (s.code == c) return std::string(s.name);
  }
  return {};
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_ascii_letter_or_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The number of up to 9 digits at `text[at]`, `at` moved past them.
std::optional<uint32_t> digits_at(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  uint32_t n = 0;
  while (at < text.size() && is_digit(text[at]) && at - start < 9) {
    n = n * 10 + static_cast<uint32_t>(text[at] - '0');
    ++at;
  }
  if (at == start || (at < text.size() && is_digit(text[at]))) return std::nullopt;
  return n;
}

bool starts_with_word(std::string_view text, std::string_view lower_word) {
  if (text.size() < lower_word.size()) return false;
  for (std::size_t i = 0; i < lower_word.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower_word[i]) return false;
  }
  return true;
}

}  // namespace

std::string invisible_white_space(std::string_view line, bool utf8) {
  std::string first;
  for (std::size_t at = 0; at < line.size();) {
    const auto byte = static_cast<uint8_t>(line[at]);
    std::size_t length = 1;
    std::string name;
    if (byte == ' ') {
      ++at;
      continue;
    }
    if (byte == tab) {
      name = "a tab";
    } else if (byte == vertical_tab || byte == form_feed) {
      name = control_byte_name(byte);
    } else if (utf8 && byte >= 0x80) {
      length = utf8_character_length(line, at);
      name = unicode_space_name(code_point(line, at, length));
    } else if (!utf8 && byte == latin1_no_break_space) {
      name = "a non-breaking space";
    }
    if (name.empty()) return {};
    if (first.empty()) first = std::move(name);
    at += length;
  }
  return first;
}

std::optional<ControlByte> first_control_byte(std::string_view text, bool utf8) {
  const auto at = std::find_if(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<uint8_t>(c);
    return (byte < 0x20 && byte != tab) || byte == delete_byte;
  });
  if (at == text.end()) return std::nullopt;
  // A UTF-8 character's later bytes take no column of their own.
  const auto column =
      utf8 ? std::count_if(text.begin(), at + 1,
                           [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; })
           : at - text.begin() + 1;
  return ControlByte{static_cast<uint8_t>(*at), static_cast<std::size_t>(column)};
}

std::string control_byte_name(uint8_t byte) {
  const std::string_view name = byte < control_names.size() ? control_names[byte]
                                : byte == delete_byte       ? "a delete"
                                                            : "a byte";
  return std::string(name) + " (" + hex_byte(byte) + ")";
}

bool looks_like_utf16(std::string_view first_bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(first_bytes[i]); };
  if (first_bytes.size() >= 2 &&
      ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    return true;
  }
  // UTF-16 of Latin text has a NUL in the high byte of every character.
  const std::size_t n = std::min<std::size_t>(first_bytes.size(), 64) & ~std::size_t{1};
  if (n < 4) return false;
  bool all_nul[2] = {true, true};  // at the even places, at the odd ones
  for (std::size_t i = 0; i < n; ++i) {
    if (byte(i) != 0) all_nul[i % 2] = false;
  }
  return all_nul[0] != all_nul[1];
}

std::optional<QuestionNumber> question_number(std::string_view line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view text = line.substr(at);
  at = 0;
  if (is_digit(text[0])) {
    const std::optional<uint32_t> n = digits_at(text, at);
    if (!n || at == text.size() || (text[at] != '.' && text[at] != ')')) return std::nullopt;
    const NumberForm form = text[at] == '.' ? NumberForm::dot : NumberForm::parenthesis;
    ++at;
    // "2.5" is a number in the text, not a question's.
    if (at < text.size() && text[at] != ' ' && text[at] != '\t') return std::nullopt;
    return QuestionNumber{form, *n};
  }
  NumberForm form = NumberForm::q;
  if (starts_with_word(text, "question")) {
    form = NumberForm::question;
    at = std::string_view("question").size();
    const std::size_t gap = at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at == gap) return std::nullopt;
  } else if (starts_with_word(text, "q")) {
    at = 1;
  } else {
    return std::nullopt;
  }
  const std::optional<uint32_t> n = digits_at(text, at);
  if (!n || (at < text.size() && is_ascii_letter_or_digit(text[at]))) return std::nullopt;
  return QuestionNumber{form, *n};
}

void note_first_line(NumberedStarts& starts, std::string_view line) {
  ++starts.questions;
  starts.last = question_number(line);
  if (starts.last) ++starts.first_lines[static_cast<std::size_t>(starts.last->form)];
}

void note_later_line(NumberedStarts& starts, std::string_view line, int64_t line_number) {
  if (!starts.last) return;
  const std::optional<QuestionNumber> n = question_number(line);
  if (!n || n->form != starts.last->form) return;
  if (n->number != starts.last->number + 1) {
    starts.last.reset();
    return;
  }
  starts.unmarked.push_back({line_number, n->form});
  starts.last = n;
}

std::vector<int64_t> unmarked_question_starts(const NumberedStarts& starts) {
  std::size_t unmarked[number_form_count] = {};
  for (const NumberedStarts::Start& s : starts.unmarked)
    ++unmarked[static_cast<std::size_t>(s.form)];
  std::vector<int64_t> lines;
  for (const NumberedStarts::Start& s : starts.unmarked) {
    const auto f = static_cast<std::size_t>(s.form);
    const std::size_t in_form = starts.first_lines[f] + unmarked[f];
    const std::size_t questions = starts.questions + unmarked[f];
    if (in_form >= 2 && 2 * in_form > questions) lines.push_back(s.line);
  }
  return lines;
}

}  // namespace vornex
