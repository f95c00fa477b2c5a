#include "platform/files/win32/reserved_device_names.h"

#include <algorithm>
#include <array>

namespace vornex {

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool same_letters(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
    if (c != upper[i]) return false;
  }
  return true;
}

// A port's number: 1 to 9, or the superscript one, two or three that Windows takes too.
bool is_port_number(std::string_view number) {
  static constexpr std::array<std::string_view, 3> superscripts = {"\xC2\xB9", "\xC2\xB2",
                                                                   "\xC2\xB3"};
  if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
  return std::ranges::find(superscripts, number) != superscripts.end();
}

bool is_device(std::string_view base) {
  static constexpr std::array<std::string_view, 6> devices = {"CON", "PRN",    "AUX",
                                                              "NUL", "CONIN$", "CONOUT$"};
  for (const std::string_view device : devices) {
    if (same_letters(base, device)) return true;
  }
  if (base.size() < 4) return false;
  const std::string_view port = base.substr(0, 3);
  return (same_letters(port, "COM") || same_letters(port, "LPT")) && is_port_number(base.substr(3));
}

}  // namespace

bool names_windows_device(std::string_view name) {
  if (name.size() >= 4 && is_separator(name[0]) && is_separator(name[1]) && name[2] == '.' &&
      is_separator(name[3])) {
    return true;
  }
  std::size_t start = name.find_last_of("/\\");
  if (start != std::string_view::npos) {
    ++start;
  } else {
    start = name.size() >= 2 && is_letter(name[0]) && name[1] == ':' ? 2 : 0;
  }
  // Windows reads the device name up to an extension or a colon, blanks before it left out.
  std::string_view base = name.substr(start);
  base = base.substr(0, base.find_first_of(".:"));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  return is_device(base);
}

}  // namespace vornex
