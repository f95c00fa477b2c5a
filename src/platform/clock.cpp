// Placeholder until this unit is written.
#include "platform/clock.h"

#include <cstdlib>

namespace vornex {

uint32_t clock_ticks() { std::abort(); }
int64_t monotonic_ms() { std::abort(); }
void wait_ms(int64_t) { std::abort(); }

}  // namespace vornex
