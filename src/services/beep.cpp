#include "services/beep.h"

#include "platform/process/clock.h"
#include "platform/terminal/terminal.h"
#include "services/console.h"
#include "services/error_numbers.h"
#include "services/errors.h"

namespace vornex {

namespace {

// A tone lasts about 247 ms; the next one starts 8 clock ticks after it began.
constexpr int64_t tone_spacing_ms = 8 * 65536LL * 1000 / 1193180;

}  // namespace

void beep(int16_t count) {
  if (count < 0) raise_error(error_argument_out_of_range);
  for (int16_t i = 0; i < count; ++i) {
    flush_screen();
    // Only a person at a terminal hears the tones; a script need not wait for them.
    if (!ring_bell()) return;
    wait_ms(tone_spacing_ms);
  }
}

}  // namespace vornex
