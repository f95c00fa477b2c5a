// UTF-8 characters in texts of single bytes. The program keeps and shows bytes; these tell
// where the characters of a UTF-8 text begin and end, so that a cut or a rub-out never
// leaves part of one behind. Only well-formed UTF-8 counts: no overlong forms, no
// surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace vornex {

// The length of the well-formed UTF-8 character that starts at `text[at]`, or 0 when the
// bytes there are not one (a stray continuation byte, a bad or unfinished sequence).
std::size_t utf8_character_length(std::string_view text, std::size_t at);

bool is_utf8(std::string_view text);

// How many bytes of `text` are left when it is cut to at most `limit` bytes. A text that
// is UTF-8 throughout is cut before the character that would be split; any other text
// is cut at `limit` exactly.
std::size_t utf8_cut_length(std::string_view text, std::size_t limit);

// The number of bytes that the text's last character takes: the length of the UTF-8
// character it ends with, 1 when it does not end with a whole one, 0 for an empty text.
std::size_t last_character_length(std::string_view text);

}  // namespace vornex
