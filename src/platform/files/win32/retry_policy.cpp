#include "platform/files/win32/retry_policy.h"

#include <algorithm>

namespace vornex {

namespace {

// Win32 error codes (winerror.h), by value.
constexpr std::uint32_t error_access_denied = 5;
constexpr std::uint32_t error_sharing_violation = 32;
constexpr std::uint32_t error_delete_pending = 303;

// Windows' timer tick: a shorter wait sleeps as long.
constexpr int shortest_wait_ms = 16;
constexpr int longest_wait_ms = 250;

bool is_held_up(std::uint32_t code) {
  return code == error_sharing_violation || code == error_delete_pending ||
         code == error_access_denied;
}

}  // namespace

std::optional<int> held_up_retry_wait(std::uint32_t win32_code, int spent_ms) {
  if (!is_held_up(win32_code) || spent_ms >= held_up_limit_ms) return std::nullopt;
  // As long again as spent so far: a hold of a few milliseconds costs a few, one of most
  // of a second only a few tries.
  const int wait = std::clamp(std::max(spent_ms, 0), shortest_wait_ms, longest_wait_ms);
  return std::min(wait, held_up_limit_ms - spent_ms);
}

}  // namespace vornex
