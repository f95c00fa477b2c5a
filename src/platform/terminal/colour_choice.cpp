#include "platform/terminal/colour_choice.h"

#include <cstdlib>

namespace vornex {

CellColours colours_from_environment() {
  const char* no_colour = std::getenv("NO_COLOR");
  const bool own = no_colour == nullptr || *no_colour == '\0';
  return own ? CellColours::own : CellColours::terminal_default;
}

}  // namespace vornex
