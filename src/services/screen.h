// The screen model: the H x W cells and the cursor that the console writes on and the
// terminal (platform/terminal/terminal.h) shows. One per process.
#pragma once

#include "platform/terminal/frame.h"

namespace vornex {

struct Screen {
  Frame frame;
  // A character went into the bottom-right cell and the scroll it calls for has not
  // happened yet. The cursor then stays on that cell.
  bool wrap_pending = false;
};

// The process-wide screen.
Screen& screen();

}  // namespace vornex
