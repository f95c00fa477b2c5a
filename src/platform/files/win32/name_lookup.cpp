#include "platform/files/name_lookup.h"

#include "platform/files/dos_errors.h"
#include "platform/files/win32/open_retrying.h"

namespace vornex {

namespace {

// The attributes of what `name` names; INVALID_FILE_ATTRIBUTES when nothing, or a name no
// Windows file can have.
DWORD attributes_of(std::string_view name) {
  const auto wide = wide_name(name);
  return wide ? GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
}

// Everything up to and including the last "/" or "\" (or a drive's ":").
std::string_view folder_part(std::string_view name) {
  const auto end = name.find_last_of("/\\:");
  return end == std::string_view::npos ? std::string_view{} : name.substr(0, end + 1);
}

}  // namespace

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool directory_exists(std::string_view directory) {
  if (directory.empty()) return true;
  const DWORD attributes = attributes_of(directory);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int fail_on_name(int err, std::string_view name) {
  int code = dos_error_of_errno(err);
  const std::string_view folder = folder_part(name);
  if (code == dos_file_not_found && !folder.empty() && folder.back() != ':' &&
      !directory_exists(folder)) {
    code = dos_path_not_found;
  }
  return dos_fail(code);
}

bool is_ordinary_file(const std::string& path) {
  const DWORD attributes = attributes_of(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Windows' file systems match names by their own case rule, so the open itself finds a
// name typed in another case: there is never a case twin to look for.
std::optional<std::string> resolve_ignoring_case(std::string_view name, bool ordinary_files_only) {
  static_cast<void>(name);
  static_cast<void>(ordinary_files_only);
  return std::nullopt;
}

bool holds_nul(std::string_view name) {
  return name.find('\0') != std::string_view::npos;
}

}  // namespace vornex
