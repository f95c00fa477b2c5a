// The colours the user wants the screen drawn in, decided once when the display opens: its
// own (light grey on black), or, for a user who sets NO_COLOR to anything but the empty
// text, the terminal's default colours.
#pragma once

#include "platform/terminal/frame_render.h"

namespace vornex {

CellColours colours_from_environment();

}  // namespace vornex
