#include "platform/files/win32/wide_names.h"

#include <vector>

namespace vornex {

namespace {

constexpr char16_t separator = u'\\';
constexpr std::u16string_view long_prefix = u"\\\\?\\";
constexpr std::u16string_view long_share_prefix = u"\\\\?\\UNC\\";
constexpr std::u16string_view device_prefix = u"\\\\.\\";

bool starts_with(std::u16string_view text, std::u16string_view start) {
  return text.substr(0, start.size()) == start;
}

bool is_letter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

char16_t upper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// "C:" and what may follow it.
bool has_drive(std::u16string_view name) {
  return name.size() >= 2 && is_letter(name[0]) && name[1] == u':';
}

void append_character(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
    return;
  }
  c -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// `text` as UTF-16 with "/" as "\"; none when it is not well-formed UTF-8 (overlong forms,
// surrogates and bytes cut short included) or holds a NUL.
std::optional<std::u16string> utf16_of(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return std::nullopt;
    if (lead < 0x80) {
      out.push_back(lead == '/' ? separator : static_cast<char16_t>(lead));
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    if (text.size() - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    append_character(out, c);
    i += length;
  }
  return out;
}

// Whether a ":" stands anywhere but after a drive letter, where Windows would read it as
// the start of a stream's name.
bool names_a_stream(std::u16string_view name) {
  if (starts_with(name, long_prefix) || starts_with(name, device_prefix)) name.remove_prefix(4);
  const std::size_t from = has_drive(name) ? 2 : 0;
  return name.find(u':', from) != std::u16string_view::npos;
}

// A full name: its root ("C:", or "\\server\share") and the names below it, each a view of
// a text the caller keeps.
struct FullName {
  std::u16string root;
  bool share = false;
  std::vector<std::u16string_view> parts;
};

// Adds the parts of `rest` below `parts` as Windows resolves them. `trim_last`: the name
// does not end in a separator, so its last part loses its trailing periods and blanks.
void add_parts(std::vector<std::u16string_view>& parts, std::u16string_view rest, bool trim_last) {
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find(separator, start);
    if (end == std::u16string_view::npos) end = rest.size();
    std::u16string_view part = rest.substr(start, end - start);
    const bool last = end == rest.size();
    start = end + 1;
    if (last && trim_last) {
      while (!part.empty() && part != u"." && part != u".." &&
             (part.back() == u'.' || part.back() == u' ')) {
        part.remove_suffix(1);
      }
    }
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();  // the root is as far up as ".." goes
      continue;
    }
    // One trailing period means no extension ("a." is "a"); two or more are the name's.
    if (part.size() >= 2 && part.back() == u'.' && part[part.size() - 2] != u'.') {
      part.remove_suffix(1);
    }
    parts.push_back(part);
  }
}

// `server_on` is what follows the leading "\\" of a name on a share.
FullName on_share(std::u16string_view server_on, bool trim_last) {
  FullName full;
  const std::size_t server_end = server_on.find(separator);
  std::size_t root_end = server_end == std::u16string_view::npos
                             ? std::u16string_view::npos
                             : server_on.find(separator, server_end + 1);
  if (root_end == std::u16string_view::npos) root_end = server_on.size();
  full.root = u"\\\\";
  full.root += server_on.substr(0, root_end);
  full.share = true;
  add_parts(full.parts, server_on.substr(root_end), trim_last);
  return full;
}

FullName on_drive(std::u16string_view drive, std::u16string_view rest, bool trim_last) {
  FullName full;
  full.root = drive;
  add_parts(full.parts, rest, trim_last);
  return full;
}

// The current folder as a full name; none when it is not absolute.
std::optional<FullName> folder_of(std::u16string_view folder) {
  if (starts_with(folder, long_share_prefix)) {
    return on_share(folder.substr(long_share_prefix.size()), false);
  }
  if (starts_with(folder, long_prefix)) folder.remove_prefix(long_prefix.size());
  if (has_drive(folder) && (folder.size() == 2 || folder[2] == separator)) {
    return on_drive(folder.substr(0, 2), folder.substr(2), false);
  }
  if (starts_with(folder, u"\\\\")) return on_share(folder.substr(2), false);
  return std::nullopt;
}

// The full name Windows would make of `name` (separators already "\"); none when it is
// relative and the current folder is not absolute.
std::optional<FullName> full_name_of(std::u16string_view name, std::u16string_view current) {
  const bool trim_last = name.empty() || name.back() != separator;
  if (starts_with(name, u"\\\\")) return on_share(name.substr(2), trim_last);
  if (has_drive(name) && name.size() > 2 && name[2] == separator) {
    return on_drive(name.substr(0, 2), name.substr(2), trim_last);
  }
  std::optional<FullName> full = folder_of(current);
  if (!full) return std::nullopt;
  if (has_drive(name)) {
    // Relative to that drive's current folder: the process's own when it is on that drive.
    // Of another drive the program knows no current folder, and takes its root.
    if (full->share || upper(full->root[0]) != upper(name[0])) {
      *full = FullName{};
      full->root = name.substr(0, 2);
    }
    add_parts(full->parts, name.substr(2), trim_last);
  } else if (starts_with(name, u"\\")) {
    full->parts.clear();  // from the current folder's root
    add_parts(full->parts, name, trim_last);
  } else {
    add_parts(full->parts, name, trim_last);
  }
  return full;
}

std::u16string text_of(const FullName& full, bool ends_in_separator) {
  std::u16string text = full.root;
  for (const std::u16string_view part : full.parts) {
    text += separator;
    text += part;
  }
  if (full.parts.empty() || ends_in_separator) text += separator;
  return text;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::optional<std::u16string> windows_name(std::string_view name,
                                           std::u16string_view current_folder) {
  std::optional<std::u16string> wide = utf16_of(name);
  if (!wide || names_a_stream(*wide)) return std::nullopt;
  if (starts_with(*wide, long_prefix) || starts_with(*wide, device_prefix)) return wide;
  const std::optional<FullName> full = full_name_of(*wide, current_folder);
  if (!full) return wide;  // Windows refuses it if it is too long
  const bool ends_in_separator = !wide->empty() && wide->back() == separator;
  std::u16string text = text_of(*full, ends_in_separator);
  if (wide->size() < windows_max_path && text.size() < windows_max_path) return wide;
  if (full->share) return std::u16string(long_share_prefix) + text.substr(2);
  return std::u16string(long_prefix) + text;
}

std::optional<std::string> program_name(std::u16string_view name) {
  std::string out;
  if (starts_with(name, long_share_prefix)) {
    out = "\\\\";
    name.remove_prefix(long_share_prefix.size());
  } else if (starts_with(name, long_prefix)) {
    name.remove_prefix(long_prefix.size());
  }
  out.reserve(out.size() + name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) {
        return std::nullopt;
      }
      c = 0x10000 + ((c - 0xD800) << 10) + (name[++i] - 0xDC00);
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace vornex
