#include "platform/speaker.h"

#include "platform/terminal.h"

namespace vornex {

// The terminal's bell stands in for the PC speaker; a batch run stays silent.
void sound_tone() {
  if (display_is_live()) ring_bell();
}

}  // namespace vornex
