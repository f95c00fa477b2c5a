// The glyphs of the PC's character codes: what each of the 256 codes shows on the screen,
// as UTF-8 text. The screen model keeps character codes; the terminal shows these.
#pragma once

#include <string_view>

namespace vornex {

// The UTF-8 text of a character code's glyph: ASCII for 32..126, code page 437
// otherwise, a blank for 0.
std::string_view glyph_of(unsigned char code);

}  // namespace vornex
