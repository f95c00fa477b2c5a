#include "platform/process/byte_escapes.h"

#include <cstdint>

namespace vornex {

namespace {

bool in(uint8_t byte, uint8_t low, uint8_t high) {
  return byte >= low && byte <= high;
}

// Whether an ASCII byte is shown as it is: printable, or the line end.
bool plain_ascii(uint8_t byte) {
  return byte == '\n' || in(byte, 0x20, 0x7E);
}

// The length of the well-formed UTF-8 character of more than one byte at the start of
// `text`, or 0. The second byte's range rules out overlong forms, surrogates and values
// above U+10FFFF; the C1 controls, U+0080 to U+009F, count as no character.
std::size_t character_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  std::size_t length = 0;
  uint8_t second_low = 0x80;
  uint8_t second_high = 0xBF;
  if (lead == 0xC2) {
    length = 2;
    second_low = 0xA0;
  } else if (in(lead, 0xC3, 0xDF)) {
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
  if (text.size() < length || !in(byte(1), second_low, second_high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!in(byte(i), 0x80, 0xBF)) return 0;
  }
  return length;
}

}  // namespace

std::size_t shown_as_is_length(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<uint8_t>(text[at]);
    if (byte < 0x80) {
      if (!plain_ascii(byte)) break;
      ++at;
      continue;
    }
    const std::size_t length = character_length(text.substr(at));
    if (length == 0) break;
    at += length;
  }
  return at;
}

void write_escape(unsigned char byte, char out[escape_length]) {
  static constexpr char digits[] = "0123456789ABCDEF";
  out[0] = '\\';
  out[1] = 'x';
  out[2] = digits[byte >> 4];
  out[3] = digits[byte & 0xF];
}

std::string escaped_text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const std::size_t plain = shown_as_is_length(text);
    shown += text.substr(0, plain);
    text.remove_prefix(plain);
    if (text.empty()) break;
    char escape[escape_length];
    write_escape(static_cast<unsigned char>(text.front()), escape);
    shown.append(escape, escape_length);
    text.remove_prefix(1);
  }
  return shown;
}

}  // namespace vornex
