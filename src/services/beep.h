// The beep: tones on the speaker, heard only by a person at a terminal.
#pragma once

#include <cstdint>

namespace vornex {

// `count` tones of about a quarter second, each followed by a wait of 8 clock ticks.
void beep(int16_t count);

}  // namespace vornex
