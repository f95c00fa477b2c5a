#include "platform/files/win32/owner_rule.h"

namespace vornex {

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

}  // namespace vornex
