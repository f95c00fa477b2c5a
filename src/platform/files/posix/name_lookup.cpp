#include "platform/files/name_lookup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/dos_errors.h"

namespace vornex {

namespace {

int fail(int dos_code) {
  return dos_fail(dos_code);
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// The own names in `directory` (empty: the current one) that `accept` takes, sorted;
// nothing when the directory cannot be read, with errno telling why.
template <typename Accept>
std::optional<std::vector<std::string>> list_directory(std::string_view directory, Accept accept) {
  const std::string path = directory.empty() ? std::string(".") : std::string(directory);
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view own = entry->d_name;
    if (own != "." && own != ".." && accept(own)) names.emplace_back(own);
    errno = 0;
  }
  const int read_error = errno;
  ::closedir(dir);
  if (read_error != 0) {
    errno = read_error;
    return std::nullopt;
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool directory_exists(std::string_view directory) {
  if (directory.empty()) return true;
  struct stat st {};
  return ::stat(std::string(directory).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The DOS code of a failed call on `name`: a missing file in a missing directory is a
// missing path.
int fail_on_name(int err, std::string_view name) {
  int code = dos_error_of_errno(err);
  if (code == dos_file_not_found && !directory_exists(directory_part(name))) {
    code = dos_path_not_found;
  }
  return fail(code);
}

bool is_ordinary_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> resolve_ignoring_case(std::string_view name, bool ordinary_files_only) {
  const std::string_view directory = directory_part(name);
  const std::string_view own = own_part(name);
  if (own.empty()) return std::nullopt;
  const auto matches = list_directory(directory, [&](std::string_view entry) {
    return same_ignoring_case(entry, own) &&
           (!ordinary_files_only || is_ordinary_file(std::string(directory) + std::string(entry)));
  });
  // In a folder others may write, another user's file under the name in another case
  // would be taken for the one the user meant: only the user's own entry is.
  if (matches && matches->size() == 1) {
    struct stat st {};
    const std::string found = std::string(directory) + matches->front();
    if (::lstat(found.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return std::nullopt;
  }
  if (!matches || matches->size() != 1) return std::nullopt;
  return std::string(directory) + matches->front();
}

bool holds_nul(std::string_view name) {
  return name.find('\0') != std::string_view::npos;
}

}  // namespace vornex
