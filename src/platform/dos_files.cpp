#include "platform/dos_files.h"

#include "platform/disk_buffers.h"
#include "platform/terminal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace vornex {

namespace {

int last_error = 0;

int fail(int dos_code) {
  last_error = dos_code;
  return -1;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// Everything up to and including the last "/"; empty for a name in the current directory.
std::string_view directory_part(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash + 1);
}

std::string_view own_part(std::string_view name) {
  return name.substr(directory_part(name).size());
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

// The existing spelling of `name` when its last component matches exactly one entry of
// its directory regardless of case.
std::optional<std::string> resolve_ignoring_case(std::string_view name, bool ordinary_files_only) {
  const std::string_view directory = directory_part(name);
  const std::string_view own = own_part(name);
  if (own.empty()) return std::nullopt;
  const auto matches = list_directory(directory, [&](std::string_view entry) {
    return same_ignoring_case(entry, own) &&
           (!ordinary_files_only || is_ordinary_file(std::string(directory) + std::string(entry)));
  });
  if (!matches || matches->size() != 1) return std::nullopt;
  return std::string(directory) + matches->front();
}

bool holds_nul(std::string_view name) {
  return name.find('\0') != std::string_view::npos;
}

int open_flags(DosAccess access) {
  switch (access) {
    case DosAccess::read_only:
      return O_RDONLY;
    case DosAccess::write_only:
      return O_WRONLY;
    case DosAccess::read_write:
      return O_RDWR;
  }
  return O_RDONLY;
}

int open_exactly(const std::string& path, DosAccess access) {
  int fd;
  do {
    draw_pending_frame();
    fd = ::open(path.c_str(), open_flags(access) | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

bool is_wildcard(char c) {
  return c == '*' || c == '?';
}

bool match_from(std::string_view pattern, std::string_view name) {
  // Greedy matching with one backtrack point: the last "*" seen.
  std::size_t p = 0, n = 0, star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

int dos_last_error() {
  return last_error;
}

int dos_error_of_errno(int err) {
  switch (err) {
    case ENOENT:
      return dos_file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_path_not_found;
    case EMFILE:
    case ENFILE:
      return dos_too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:  // a handle opened without the access the call needs
      return dos_access_denied;
    case ENOMEM:
      return dos_insufficient_memory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos_disk_full;
    case EROFS:
      return dos_write_protected;
    case ETXTBSY:
    case EBUSY:
      return dos_sharing_violation;
    case EIO:
    default:
      return dos_general_failure;
  }
}

namespace {

// A handle just opened: buffered when it may write; a read-only one first sees what the
// buffers hold for its file.
int take_handle(int fd, std::string_view name, DosAccess access, DosBuffering buffering) {
  if (access == DosAccess::read_only) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !release_file(st.st_dev, st.st_ino)) {
      const int error = errno;
      ::close(fd);
      return fail(dos_error_of_errno(error));
    }
    return fd;
  }
  const int handle =
      buffer_handle(fd, name, static_cast<int>(access), buffering == DosBuffering::kept);
  if (handle < 0) {
    const int error = errno;
    ::close(fd);
    return fail(dos_error_of_errno(error));
  }
  return handle;
}

}  // namespace

int dos_open(std::string_view name, DosAccess access, DosBuffering buffering, DosNameMatch match) {
  if (holds_nul(name)) return fail(dos_file_not_found);
  if (access != DosAccess::read_only && buffering == DosBuffering::kept) {
    const int kept = reopen_kept(name, static_cast<int>(access));
    if (kept >= 0) return kept;
  }
  const std::string exact(name);
  int fd = open_exactly(exact, access);
  if (fd >= 0) return take_handle(fd, name, access, buffering);
  if (errno != ENOENT || match == DosNameMatch::exact) return fail_on_name(errno, name);
  const auto resolved = resolve_ignoring_case(name, false);
  if (!resolved) return fail_on_name(ENOENT, name);
  fd = open_exactly(*resolved, access);
  if (fd < 0) return fail_on_name(errno, name);
  return take_handle(fd, name, access, buffering);
}

int dos_create(std::string_view name, DosBuffering buffering) {
  if (holds_nul(name)) return fail(dos_file_not_found);
  int fd;
  do {
    draw_pending_frame();
    fd = ::open(std::string(name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail_on_name(errno, name);
  return take_handle(fd, name, DosAccess::read_write, buffering);
}

int dos_create_new(std::string_view name, DosBuffering buffering) {
  if (holds_nul(name)) return fail(dos_file_not_found);
  int fd;
  do {
    fd = ::open(std::string(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EEXIST) return fail(dos_file_exists);
  if (fd < 0) return fail_on_name(errno, name);
  return take_handle(fd, name, DosAccess::read_write, buffering);
}

bool dos_close(int handle) {
  if (is_buffered(handle)) {
    if (close_buffered(handle)) return true;
    fail(dos_error_of_errno(errno));
    return false;
  }
  // After EINTR the descriptor is released all the same on Linux: no retry.
  if (::close(handle) == 0 || errno == EINTR) return true;
  fail(dos_error_of_errno(errno));
  return false;
}

int64_t dos_read(int handle, std::span<uint8_t> destination) {
  if (destination.empty()) return 0;
  ssize_t count;
  if (is_buffered(handle)) {
    count = buffered_read(handle, destination.data(), destination.size());
  } else {
    do {
      draw_pending_frame();
      count = ::read(handle, destination.data(), destination.size());
    } while (count < 0 && errno == EINTR);
  }
  if (count < 0) return fail(dos_error_of_errno(errno));
  return count;
}

int64_t dos_write(int handle, std::span<const uint8_t> source) {
  if (is_buffered(handle)) {
    const std::size_t taken = buffered_write(handle, source.data(), source.size());
    // A short count tells why: a full disk, a quota or a size limit, or a device error.
    if (taken < source.size()) last_error = dos_error_of_errno(errno);
    return static_cast<int64_t>(taken);
  }
  std::size_t taken = 0;
  while (taken < source.size()) {
    draw_pending_frame();
    const ssize_t count = ::write(handle, source.data() + taken, source.size() - taken);
    if (count > 0) {
      taken += static_cast<std::size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) {
      last_error = dos_disk_full;
      break;
    }
    last_error = dos_error_of_errno(errno);
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
    // Any other failure after part of the data went out still leaves a partial write.
    if (taken > 0) break;
    return -1;
  }
  return static_cast<int64_t>(taken);
}

int64_t dos_seek(int handle, int64_t offset) {
  if (is_buffered(handle)) {
    buffered_seek(handle, offset);
    return offset;
  }
  const off_t result = ::lseek(handle, static_cast<off_t>(offset), SEEK_SET);
  if (result < 0) {
    if (errno == ESPIPE) return offset;
    return fail(dos_error_of_errno(errno));
  }
  return result;
}

int64_t dos_seek_end(int handle) {
  if (is_buffered(handle)) {
    const int64_t size = buffered_size(handle);
    buffered_seek(handle, size);
    return size;
  }
  const off_t result = ::lseek(handle, 0, SEEK_END);
  if (result < 0) {
    if (errno == ESPIPE) return 0;
    return fail(dos_error_of_errno(errno));
  }
  return result;
}

int dos_device_information(int handle) {
  if (is_buffered(handle)) return 0;  // only ordinary files are buffered
  struct stat st {};
  if (::fstat(handle, &st) != 0) return fail(dos_error_of_errno(errno));
  const bool device = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  return device ? device_info_character_device : 0;
}

bool dos_same_file(int handle, std::string_view name) {
  if (holds_nul(name)) return false;
  struct stat open_file {};
  struct stat named {};
  return ::fstat(handle, &open_file) == 0 && ::stat(std::string(name).c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

bool dos_delete(std::string_view name, DosNameMatch match) {
  if (holds_nul(name)) {
    fail(dos_file_not_found);
    return false;
  }
  std::string path(name);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT || match == DosNameMatch::exact) {
      fail_on_name(errno, name);
      return false;
    }
    const auto resolved = resolve_ignoring_case(name, false);
    if (!resolved || ::lstat(resolved->c_str(), &st) != 0) {
      fail_on_name(ENOENT, name);
      return false;
    }
    path = *resolved;
  }
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)) {
    fail(dos_access_denied);
    return false;
  }
  if (!release_file(st.st_dev, st.st_ino)) {
    fail(dos_error_of_errno(errno));
    return false;
  }
  if (::unlink(path.c_str()) != 0) {
    fail_on_name(errno, name);
    return false;
  }
  return true;
}

bool dos_release_buffers() {
  if (release_all()) return true;
  fail(dos_error_of_errno(errno));
  return false;
}

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
  if (!name.empty() && name.front() == '.' && (pattern.empty() || pattern.front() != '.')) {
    return false;
  }
  return match_from(pattern, name);
}

bool dos_find_first(std::string_view pattern, DosFind& find) {
  find = DosFind{};
  if (holds_nul(pattern)) {
    fail(dos_file_not_found);
    return false;
  }
  const std::string_view directory = directory_part(pattern);
  const std::string_view own = own_part(pattern);
  if (!directory_exists(directory)) {
    fail(dos_path_not_found);
    return false;
  }
  if (std::none_of(own.begin(), own.end(), is_wildcard)) {
    if (!own.empty() && is_ordinary_file(std::string(pattern))) {
      find.matches.emplace_back(own);
    } else if (const auto resolved = resolve_ignoring_case(pattern, true)) {
      find.matches.emplace_back(own_part(*resolved));
    }
  } else {
    const auto matches = list_directory(directory, [&](std::string_view entry) {
      return dos_wildcard_match(own, entry) &&
             is_ordinary_file(std::string(directory) + std::string(entry));
    });
    if (!matches) {
      fail_on_name(errno, pattern);
      return false;
    }
    find.matches = *matches;
  }
  if (find.matches.empty()) {
    fail(dos_file_not_found);
    return false;
  }
  find.name = find.matches.front();
  find.next = 1;
  return true;
}

bool dos_find_next(DosFind& find) {
  if (find.next >= find.matches.size()) {
    fail(dos_no_more_files);
    return false;
  }
  find.name = find.matches[find.next++];
  return true;
}

}  // namespace vornex
