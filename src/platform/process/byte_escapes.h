// Text shown outside the screen, made harmless for the terminal it may reach: a byte that a
// terminal would act on (C0 controls but the line end, DEL, C1 controls) or that is not part
// of a well-formed UTF-8 character is shown as \xNN, two upper-case hex digits. Well-formed
// UTF-8 characters above U+009F are shown as they are, and so is every other ASCII byte,
// the backslash too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vornex {

// The bytes an escape takes: "\x" and two hex digits.
inline constexpr std::size_t escape_length = 4;

// How many bytes at the start of `text` are shown as they are; 0 when its first byte is
// shown as an escape.
std::size_t shown_as_is_length(std::string_view text);

// The escape of `byte`, written at `out`.
void write_escape(unsigned char byte, char out[escape_length]);

// `text` as it is shown.
std::string escaped_text(std::string_view text);

}  // namespace vornex
