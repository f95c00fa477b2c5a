// Placeholder until this unit is written.
#include "platform/terminal.h"

#include <cstdlib>

namespace vornex {

ScreenSize open_display() { return {}; }
bool display_is_live() { return false; }
void refresh_display(const Frame&) {}
void sync_display(const Frame&) {}
void close_display(const Frame&) {}
void ring_bell() {}
std::string_view glyph_of(unsigned char) { std::abort(); }
std::string frame_text(const Frame&) { std::abort(); }
std::string frame_difference(const Frame*, const Frame&) { std::abort(); }

}  // namespace vornex
