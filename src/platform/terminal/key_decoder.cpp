#include "platform/terminal/keyboard.h"

namespace vornex {

namespace {

constexpr unsigned char escape_byte = 0x1B;

bool is_backspace(unsigned char b) {
  return b == 0x7F || b == 0x08;
}

// Decodes the key at the start of `bytes` (from a terminal). Gives the number of bytes
// it takes, or 0 when more bytes must come first.
std::size_t decode_terminal_key(const std::string& bytes, bool quiet, Key& key) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const std::size_t size = bytes.size();
  const unsigned char first = at(0);
  if (first != escape_byte) {
    if (first == '\r' || first == '\n') {
      // LF too: keys typed before raw mode came through the line discipline, which turns
      // Enter into LF. Ctrl+J, which sends LF, is Enter as well.
      key = {KeyKind::enter, '\r'};
    } else if (is_backspace(first)) {
      key = {KeyKind::backspace, first};
    } else {
      key = {KeyKind::character, first};
    }
    return 1;
  }
  // A cut-off sequence that no further byte completes is one key that gives no code.
  const auto unfinished = [&]() -> std::size_t {
    if (!quiet) return 0;
    key = {KeyKind::no_code, 0};
    return size;
  };
  if (size == 1) {
    if (!quiet) return 0;
    key = {KeyKind::escape, escape_byte};
    return 1;
  }
  const unsigned char second = at(1);
  if (second == escape_byte) {  // Esc pressed twice: the first one stands alone
    key = {KeyKind::escape, escape_byte};
    return 1;
  }
  if (second == '[') {
    if (size >= 3 && at(2) == '[') {  // Linux console F1..F5: ESC [ [ A..E
      if (size < 4) return unfinished();
      key = {KeyKind::no_code, 0};
      return 4;
    }
    // ESC [, parameter and intermediate bytes, a final byte.
    std::size_t i = 2;
    while (i < size && at(i) >= 0x20 && at(i) <= 0x3F) ++i;
    if (i == size) return unfinished();
    if (at(i) >= 0x40 && at(i) <= 0x7E) {
      const bool left_arrow = i == 2 && at(i) == 'D';
      key = {left_arrow ? KeyKind::backspace : KeyKind::no_code, 0};
      return i + 1;
    }
    // A byte that cannot be in a sequence ends it and starts the next key.
    key = {KeyKind::no_code, 0};
    return i;
  }
  if (second == 'O') {  // ESC O x: keys in application mode
    if (size < 3) return unfinished();
    if (at(2) >= 0x40 && at(2) <= 0x7E) {
      key = {at(2) == 'D' ? KeyKind::backspace : KeyKind::no_code, 0};
      return 3;
    }
  }
  key = {KeyKind::no_code, 0};  // Alt+key: ESC and the key's byte
  return 2;
}

}  // namespace

bool KeyDecoder::take(Key& key, bool quiet) {
  while (!bytes.empty()) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (from_terminal) {
      const std::size_t used = decode_terminal_key(bytes, quiet, key);
      if (used == 0) return false;
      bytes.erase(0, used);
      return true;
    }
    bytes.erase(0, 1);
    const bool after_cr = skip_line_feed;
    skip_line_feed = first == '\r';
    if (first == '\n' && after_cr) continue;  // the LF of a CR LF
    if (first == '\r' || first == '\n') {
      key = {KeyKind::enter, '\r'};
    } else if (first == escape_byte) {
      key = {KeyKind::escape, first};
    } else if (is_backspace(first)) {
      key = {KeyKind::backspace, first};
    } else {
      key = {KeyKind::character, first};
    }
    return true;
  }
  return false;
}

}  // namespace vornex
