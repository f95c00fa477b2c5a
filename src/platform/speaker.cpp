// Placeholder until this unit is written.
#include "platform/speaker.h"

#include <cstdlib>

namespace vornex {

void sound_tone() {}

}  // namespace vornex
