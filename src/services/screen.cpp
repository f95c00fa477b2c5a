#include "services/screen.h"

namespace vornex {

namespace {

// A plain global, not a function's static: the screen is asked for several times for every
// line the indexer counts, and nothing uses it before main.
Screen the_screen;

}  // namespace

Screen& screen() {
  return the_screen;
}

}  // namespace vornex
