#include "papers/paper_clock.h"

#include <optional>

#include "platform/process/clock.h"

namespace vornex {

namespace {

std::optional<uint32_t> held_ticks;

}  // namespace

void hold_paper_clock(uint32_t ticks) {
  held_ticks = ticks;
}

uint32_t paper_clock_ticks() {
  return held_ticks ? *held_ticks : clock_ticks();
}

}  // namespace vornex
