#include "platform/files/win32/owner_rule.h"

namespace vornex {

namespace {

// Win32 error codes (winerror.h), by value.
constexpr uint32_t error_invalid_function = 1;
constexpr uint32_t error_not_supported = 50;
constexpr uint32_t error_invalid_parameter = 87;
constexpr uint32_t error_call_not_implemented = 120;
constexpr uint32_t error_invalid_level = 124;

}  // namespace

bool owner_taken(FileOwner owner, bool administrators_enabled) {
  switch (owner) {
    case FileOwner::unreadable:
    case FileOwner::user:
      return true;
    case FileOwner::administrators:
      return administrators_enabled;
    case FileOwner::other:
      return false;
  }
  return false;
}

bool owner_query_unsupported(uint32_t win32_code) {
  switch (win32_code) {
    case error_invalid_function:
    case error_not_supported:
    case error_invalid_parameter:
    case error_call_not_implemented:
    case error_invalid_level:
      return true;
    default:
      return false;
  }
}

}  // namespace vornex
