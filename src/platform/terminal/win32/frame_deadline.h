// (Win32 terminal files only) The frame interval as a deadline: how long until the next
// frame is due, for a wait that must wake to draw a frame held back.
#pragma once

#include <windows.h>

namespace vornex {

// Milliseconds until the next frame is due, at least 1; INFINITE when it is due already.
DWORD ms_until_frame_due();

}  // namespace vornex
