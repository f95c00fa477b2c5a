#include "platform/dos_files.h"

#include "platform/disk_buffers.h"
#include "platform/name_lookup.h"
#include "platform/terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vornex {

namespace {

int fail(int dos_code) {
  return dos_fail(dos_code);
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
  // A kept handle's name was opened before, so it holds no NUL: its reopen needs no test.
  if (access != DosAccess::read_only && buffering == DosBuffering::kept) {
    const int kept = reopen_kept(name, static_cast<int>(access));
    if (kept >= 0) return kept;
  }
  if (holds_nul(name)) return fail(dos_file_not_found);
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

int dos_reopen_kept(std::string_view name, DosAccess access) {
  return access == DosAccess::read_only ? -1 : reopen_kept(name, static_cast<int>(access));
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
  if (Channel* const channel = buffered_channel(handle)) {
    if (close_buffered(*channel)) return true;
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
  if (Channel* const channel = buffered_channel(handle)) {
    count = buffered_read(*channel, destination.data(), destination.size());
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
  if (Channel* const channel = buffered_channel(handle)) {
    const std::size_t taken = buffered_write(*channel, source.data(), source.size());
    // A short count tells why: a full disk, a quota or a size limit, or a device error.
    if (taken < source.size()) dos_fail(dos_error_of_errno(errno));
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
      dos_fail(dos_disk_full);
      break;
    }
    dos_fail(dos_error_of_errno(errno));
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
    // Any other failure after part of the data went out still leaves a partial write.
    if (taken > 0) break;
    return -1;
  }
  return static_cast<int64_t>(taken);
}

int64_t dos_seek(int handle, int64_t offset) {
  if (Channel* const channel = buffered_channel(handle)) {
    buffered_seek(*channel, offset);
    return offset;
  }
  const off_t result = ::lseek(handle, static_cast<off_t>(offset), SEEK_SET);
  if (result < 0) {
    if (errno == ESPIPE) return offset;
    return fail(dos_error_of_errno(errno));
  }
  return result;
}

bool dos_find_byte(int handle, int64_t from, std::size_t span, uint8_t byte, int64_t& found) {
  if (Channel* const channel = buffered_channel(handle)) {
    if (buffered_find(*channel, from, span, byte, found)) return true;
    fail(dos_error_of_errno(errno));
    return false;
  }
  found = -1;
  if (dos_seek(handle, from) < 0) return false;
  std::vector<uint8_t> bytes(span);
  const int64_t count = dos_read(handle, bytes);
  if (count < 0) return false;
  const void* const mark = std::memchr(bytes.data(), byte, static_cast<std::size_t>(count));
  if (mark != nullptr) found = from + (static_cast<const uint8_t*>(mark) - bytes.data());
  return true;
}

int64_t dos_seek_end(int handle) {
  if (Channel* const channel = buffered_channel(handle)) {
    const int64_t size = buffered_size(*channel);
    buffered_seek(*channel, size);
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

void dos_write_behind(int handle) {
  if (Channel* const channel = buffered_channel(handle)) buffered_write_behind(*channel);
}

bool dos_file_identity(int handle, dev_t& device, ino_t& inode) {
  if (const Channel* const channel = buffered_channel(handle)) {
    device = buffered_device(*channel);
    inode = buffered_inode(*channel);
    return true;
  }
  struct stat st {};
  if (::fstat(handle, &st) != 0) return false;
  device = st.st_dev;
  inode = st.st_ino;
  return true;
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

}  // namespace vornex
