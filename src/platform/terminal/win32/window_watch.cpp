#include "platform/terminal/win32/window_watch.h"

namespace vornex {

void WindowWatch::start(std::optional<ScreenSize> size, std::uint64_t now_ms) {
  watching_ = true;
  last_ = size;
  next_look_ms_ = now_ms + window_look_ms;
}

std::uint32_t WindowWatch::ms_until_look(std::uint64_t now_ms) const {
  if (!watching_) return no_look_due;
  if (now_ms >= next_look_ms_) return 0;
  return static_cast<std::uint32_t>(next_look_ms_ - now_ms);
}

bool WindowWatch::take(std::optional<ScreenSize> size, std::uint64_t now_ms) {
  next_look_ms_ = now_ms + window_look_ms;
  if (!size) return false;
  const bool changed = !last_ || last_->rows != size->rows || last_->cols != size->cols;
  last_ = size;
  return changed;
}

}  // namespace vornex
