// The speaker: one tone of about a quarter second.
#pragma once

namespace vornex {

// Sounds the terminal's bell in live mode; nothing in batch mode.
void sound_tone();

}  // namespace vornex
