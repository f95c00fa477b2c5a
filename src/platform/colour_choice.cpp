#include "platform/colour_choice.h"

#include <cstdlib>

namespace vornex {

bool cells_in_colour() {
  const char* no_colour = std::getenv("NO_COLOR");
  return no_colour == nullptr || *no_colour == '\0';
}

}  // namespace vornex
