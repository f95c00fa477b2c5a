#include "services/device_names.h"

#include <algorithm>
#include <array>

namespace vornex {

namespace {

constexpr std::array<std::string_view, 11> device_names = {
    "NULL:", "KYBD:", "SCRN:", "CONS:", "LPT1:", "LPT2:",
    "LPT3:", "COM1:", "COM2:", "COM3:", "COM4:",
};

}  // namespace

std::string_view device_name_of(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return {};
  char head[5];
  for (std::size_t i = 0; i < 5; ++i) {
    const char c = name[i];
    head[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const auto known = std::find(device_names.begin(), device_names.end(), std::string_view(head, 5));
  return known == device_names.end() ? std::string_view{} : *known;
}

}  // namespace vornex
