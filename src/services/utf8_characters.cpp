#include "services/utf8_characters.h"

#include <cstdint>
#include <cstring>

namespace vornex {

namespace {

bool in(uint8_t byte, uint8_t low, uint8_t high) {
  return byte >= low && byte <= high;
}

}  // namespace

std::size_t utf8_character_length(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[at + i]); };
  const std::size_t left = text.size() - at;
  const uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  // The allowed range of the second byte depends on the lead: it is what rules out
  // overlong forms, surrogates and values above U+10FFFF.
  std::size_t length = 0;
  uint8_t second_low = 0x80;
  uint8_t second_high = 0xBF;
  if (in(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (in(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || !in(byte(1), second_low, second_high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!in(byte(i), 0x80, 0xBF)) return 0;
  }
  return length;
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_character_length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

namespace {

// Whether every byte of `text` is ASCII, eight bytes at a time: most lines are.
bool all_ascii(std::string_view text) {
  std::size_t at = 0;
  uint64_t tops = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    tops |= word;
  }
  for (; at < text.size(); ++at) tops |= static_cast<uint8_t>(text[at]);
  return (tops & 0x8080808080808080) == 0;
}

}  // namespace

std::size_t utf8_cut_length(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // Every byte of ASCII is a character of its own.
  if (all_ascii(text)) return limit;
  std::size_t boundary = 0;  // the last character boundary within the limit
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_character_length(text, at);
    if (length == 0) return limit;
    at += length;
    if (at <= limit) boundary = at;
  }
  return boundary;
}

std::size_t last_character_length(std::string_view text) {
  if (text.empty()) return 0;
  for (std::size_t length = 2; length <= 4 && length <= text.size(); ++length) {
    if (utf8_character_length(text, text.size() - length) == length) return length;
  }
  return 1;
}

}  // namespace vornex
