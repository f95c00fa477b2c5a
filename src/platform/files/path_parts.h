// A name's two parts, split at its last "/": the directory part and the name's own part.
// Names use "/" between directories. Pure, so any layer may use it.
#pragma once

#include <string_view>

namespace vornex {

// Everything up to and including the last "/"; empty for a name in the current directory.
constexpr std::string_view directory_part(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash + 1);
}

// The last component of `name`: what follows its last "/".
constexpr std::string_view own_part(std::string_view name) {
  return name.substr(directory_part(name).size());
}

}  // namespace vornex
