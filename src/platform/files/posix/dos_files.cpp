#include "platform/files/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/blocking_calls.h"
#include "platform/files/buffers/disk_buffers.h"
#include "platform/files/file_opening.h"
#include "platform/files/name_lookup.h"
#include "platform/files/posix/faulted_calls.h"
#include "platform/files/posix/open_retrying.h"
#include "platform/files/posix/stat_identity.h"
#include "platform/files/slow_reads.h"

namespace vornex {

int dos_open(std::string_view name, DosAccess access, DosBuffering buffering, DosNameMatch match) {
  // A held handle's name was opened before, so it holds no NUL: its reopen needs no test.
  if (access != DosAccess::read_only && buffering == DosBuffering::held_over) {
    const int kept = reopen_held(name, static_cast<int>(access));
    if (kept >= 0) return kept;
  }
  if (holds_nul(name)) return dos_fail(dos_file_not_found);
  const std::string exact(name);
  int fd = open_trusted(exact, access);
  if (fd >= 0) return take_handle(fd, name, access, buffering);
  if (fd == planted) return dos_fail(dos_sharing_violation);
  if (errno != ENOENT || match == DosNameMatch::exact) return fail_on_name(errno, name);
  const auto resolved = resolve_ignoring_case(name, false);
  if (!resolved) return fail_on_name(ENOENT, name);
  fd = open_trusted(*resolved, access);
  if (fd == planted) return dos_fail(dos_sharing_violation);
  if (fd < 0) return fail_on_name(errno, name);
  return take_handle(fd, name, access, buffering);
}

int dos_open_arrived(std::string_view name, DosAccess access, DosBuffering buffering) {
  if (holds_nul(name)) return dos_fail(dos_file_not_found);
  const int fd = open_retrying(std::string(name).c_str(),
                               open_flags(access) | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                               OnBreak::retried);
  // ELOOP: a link; ENXIO: a FIFO that nobody reads.
  if (fd < 0 && (errno == ELOOP || errno == ENXIO)) return dos_fail(dos_sharing_violation);
  if (fd < 0) return fail_on_name(errno, name);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return dos_fail(dos_sharing_violation);
  }
  make_blocking(fd);
  return take_handle(fd, name, access, buffering);
}

int dos_reopen_held(std::string_view name, DosAccess access) {
  return access == DosAccess::read_only ? -1 : reopen_held(name, static_cast<int>(access));
}

int dos_create_new(std::string_view name, DosBuffering buffering) {
  if (holds_nul(name)) return dos_fail(dos_file_not_found);
  const int fd = open_retrying(std::string(name).c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, OnBreak::retried);
  if (fd < 0 && errno == EEXIST) return dos_fail(dos_file_exists);
  if (fd < 0) return fail_on_name(errno, name);
  return take_handle(fd, name, DosAccess::read_write, buffering);
}

bool dos_close(int handle) {
  if (Channel* const channel = buffered_channel(handle)) {
    if (close_buffered(*channel)) return true;
    dos_fail(dos_error_of_errno(errno));
    return false;
  }
  forget_slow(handle);
  const int fault = fault_at(FaultCall::close, handle);
  const int result = ::close(handle);
  // After EINTR the descriptor is released all the same on Linux: no retry.
  if ((fault == 0 ? result : faulted_call(fault)) == 0 || errno == EINTR) return true;
  dos_fail(dos_error_of_errno(errno));
  return false;
}

int64_t dos_read(int handle, std::span<uint8_t> destination) {
  if (destination.empty()) return 0;
  ssize_t count;
  if (Channel* const channel = buffered_channel(handle)) {
    count = buffered_read(*channel, destination.data(), destination.size());
  } else if (is_slow(handle)) {
    count = read_slow(handle, destination.data(), destination.size());
  } else {
    count = call_retrying(OnBreak::ends_the_call,
                          [&] { return ::read(handle, destination.data(), destination.size()); });
  }
  if (count < 0) return dos_fail(dos_error_of_errno(errno));
  return count;
}

int64_t dos_read_at(int handle, int64_t offset, std::span<uint8_t> destination) {
  // The handle is looked up once for both calls.
  Channel* const channel = buffered_channel(handle);
  if (channel == nullptr) return dos_seek(handle, offset) < 0 ? -1 : dos_read(handle, destination);
  channel->offset = offset;
  if (destination.empty()) return 0;
  const ssize_t count = buffered_read(*channel, destination.data(), destination.size());
  if (count < 0) return dos_fail(dos_error_of_errno(errno));
  return count;
}

namespace {

// A write that does not only continue its file's last gathered write; apart, so that the
// joined writes, most of the work files' writes, take no more than their own few steps.
[[gnu::noinline]] int64_t write_unjoined(int handle, Channel* channel,
                                         std::span<const uint8_t> source) {
  if (channel != nullptr) {
    const std::size_t taken = buffered_write(*channel, source.data(), source.size());
    // A short count tells why: a full disk, a quota or a size limit, or a device error.
    if (taken < source.size()) dos_fail(dos_error_of_errno(errno));
    return static_cast<int64_t>(taken);
  }
  std::size_t taken = 0;
  while (taken < source.size()) {
    before_blocking();
    const int fault = fault_at(FaultCall::write, handle);
    const ssize_t count = fault == 0 ? ::write(handle, source.data() + taken, source.size() - taken)
                                     : faulted_write(fault);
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

}  // namespace

int64_t dos_write(int handle, std::span<const uint8_t> source) {
  Channel* const channel = buffered_channel(handle);
  if (channel != nullptr && joined_write(*channel, source.data(), source.size())) {
    return static_cast<int64_t>(source.size());
  }
  return write_unjoined(handle, channel, source);
}

int64_t dos_write_blocks(int handle, std::span<const uint8_t> source) {
  // A block-at-a-time file's channel gathers at most one block: the one rule of every
  // write says when such a write only adds its bytes.
  return dos_write(handle, source);
}

int64_t dos_write_at(int handle, int64_t offset, std::span<const uint8_t> source) {
  // The handle is looked up once for both calls.
  Channel* const channel = buffered_channel(handle);
  if (channel == nullptr) return dos_seek(handle, offset) < 0 ? -1 : dos_write(handle, source);
  channel->offset = offset;
  if (joined_write(*channel, source.data(), source.size())) {
    return static_cast<int64_t>(source.size());
  }
  return write_unjoined(handle, channel, source);
}

uint8_t* dos_write_space(int handle, int64_t offset, std::size_t size) {
  Channel* const channel = buffered_channel(handle);
  if (channel == nullptr) return nullptr;
  channel->offset = offset;
  return joined_space(*channel, size);
}

int64_t dos_seek(int handle, int64_t offset) {
  if (Channel* const channel = buffered_channel(handle)) {
    channel->offset = offset;
    return offset;
  }
  const off_t result = ::lseek(handle, static_cast<off_t>(offset), SEEK_SET);
  if (result < 0) {
    if (errno == ESPIPE) return offset;
    return dos_fail(dos_error_of_errno(errno));
  }
  return result;
}

bool dos_find_byte(int handle, int64_t from, std::size_t span, uint8_t byte, int64_t& found) {
  if (Channel* const channel = buffered_channel(handle)) {
    if (buffered_find(*channel, from, span, byte, found)) return true;
    dos_fail(dos_error_of_errno(errno));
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
    const int64_t size = channel->size();
    channel->offset = size;
    return size;
  }
  const off_t result = ::lseek(handle, 0, SEEK_END);
  if (result < 0) {
    if (errno == ESPIPE) return 0;
    return dos_fail(dos_error_of_errno(errno));
  }
  return result;
}

int dos_device_information(int handle) {
  if (is_buffered(handle)) return 0;  // only ordinary files are buffered
  struct stat st {};
  if (::fstat(handle, &st) != 0) return dos_fail(dos_error_of_errno(errno));
  const bool device = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  return device ? device_info_character_device : 0;
}

void dos_write_behind(int handle) {
  if (Channel* const channel = buffered_channel(handle)) channel->write_behind();
}

void dos_expect_copy_of(int handle) {
  struct stat st {};
  if (::fstat(handle, &st) == 0 && S_ISREG(st.st_mode))
    disk_buffers().reservations.expect_writes(st.st_size);
}

bool dos_file_identity(int handle, FileIdentity& identity) {
  if (const Channel* const channel = buffered_channel(handle)) {
    identity = channel->disk.identity;
    return true;
  }
  struct stat st {};
  if (::fstat(handle, &st) != 0) return false;
  identity = identity_of_stat(st);
  return true;
}

bool dos_same_file(int handle, std::string_view name) {
  if (holds_nul(name)) return false;
  struct stat open_file {};
  struct stat named {};
  return ::fstat(handle, &open_file) == 0 && ::stat(std::string(name).c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

bool dos_is_standard_output_file(int handle) {
  struct stat out {};
  if (::fstat(STDOUT_FILENO, &out) != 0 || !S_ISREG(out.st_mode)) return false;
  FileIdentity identity;
  return dos_file_identity(handle, identity) && identity == identity_of_stat(out);
}

bool dos_delete(std::string_view name, DosNameMatch match) {
  if (holds_nul(name)) {
    dos_fail(dos_file_not_found);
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
    dos_fail(dos_access_denied);
    return false;
  }
  if (!release_file(identity_of_stat(st))) {
    dos_fail(dos_error_of_errno(errno));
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
  dos_fail(dos_error_of_errno(errno));
  return false;
}

}  // namespace vornex
