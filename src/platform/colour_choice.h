// Whether the screen is drawn in its own colours (light grey on black). A user who sets
// NO_COLOR to anything but the empty text gets the terminal's default colours instead.
#pragma once

namespace vornex {

bool cells_in_colour();

}  // namespace vornex
