// The console window's size, watched while the key wait waits. The screen fills the
// console's window, but Windows reports a resize as a change of the screen buffer's size
// (WINDOW_BUFFER_SIZE_EVENT): in a console whose buffer is taller than its window, as
// conhost's is by default, a window made higher or lower sends no event at all. So the key
// wait also looks at the window's size now and then and compares it with the last one it
// took. Pure: the sizes and the clock come in as numbers, so the rule builds and is tested
// on every platform; the looks themselves are the Win32 keyboard's
// (platform/terminal/win32/keyboard.cpp).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/terminal/terminal.h"

namespace vornex {

// How often the window is looked at: four times a second follows a drag of the window's
// edge closely enough to be felt as at once, and each look is one call of a few
// microseconds, so an idle program stays near no processor time at all.
inline constexpr std::uint32_t window_look_ms = 250;

// What ms_until_look gives when nothing is watched: Windows' INFINITE.
inline constexpr std::uint32_t no_look_due = 0xFFFFFFFF;

class WindowWatch {
 public:
  // Watches from `size`, the window's at `now_ms` (none: the look failed); the next look is
  // due window_look_ms later. Until then nothing is watched.
  void start(std::optional<ScreenSize> size, std::uint64_t now_ms);
  // Milliseconds until the next look is due: 0 when it is, no_look_due when nothing is
  // watched.
  std::uint32_t ms_until_look(std::uint64_t now_ms) const;
  // Takes `size`, the window's at `now_ms`, and makes the next look due window_look_ms
  // later: whether it differs from the last size taken. A failed look (none) tells
  // nothing and keeps the last; a size after none taken so far is a change, for the
  // screen was drawn for a size that was never read.
  bool take(std::optional<ScreenSize> size, std::uint64_t now_ms);

 private:
  bool watching_ = false;
  std::optional<ScreenSize> last_;
  std::uint64_t next_look_ms_ = 0;
};

}  // namespace vornex
