// Keys printed by name in a test's failure messages.
#pragma once

#include <ostream>

#include "platform/terminal/keyboard.h"

namespace vornex {

inline void PrintTo(const Key& key, std::ostream* os) {
  static const char* const kinds[] = {"character", "enter", "backspace", "escape", "no_code"};
  *os << kinds[static_cast<int>(key.kind)] << '(' << int{key.code} << ')';
}

}  // namespace vornex
