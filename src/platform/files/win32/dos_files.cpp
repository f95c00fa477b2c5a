#include "platform/files/dos_files.h"

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/blocking_calls.h"
#include "platform/files/buffers/disk_buffers.h"
#include "platform/files/file_opening.h"
#include "platform/files/name_lookup.h"
#include "platform/files/slow_reads.h"
#include "platform/files/win32/faulted_calls.h"
#include "platform/files/win32/open_retrying.h"
#include "platform/files/win32/reserved_device_names.h"

namespace vornex {

namespace {

// The failure GetLastError() tells of a call on `name`, recorded; -1.
int fail_on_last_error(std::string_view name) {
  return fail_on_name(errno_of_win32(GetLastError()), name);
}

// Windows' form of `name` for a call that may create or delete the file: none (with the
// failure recorded) for a name no Windows file can have, or one of Windows' own device
// names, which is never written or deleted as a file.
std::optional<std::wstring> windows_form(std::string_view name) {
  if (holds_nul(name)) {
    dos_fail(dos_file_not_found);
    return std::nullopt;
  }
  auto wide = wide_name(name);
  if (!wide) {
    dos_fail(dos_file_not_found);
    return std::nullopt;
  }
  if (names_windows_device(name)) {
    dos_fail(dos_access_denied);
    return std::nullopt;
  }
  return wide;
}

DWORD count_of(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
}

bool is_disk(int handle) {
  return GetFileType(os_handle(handle)) == FILE_TYPE_DISK;
}

}  // namespace

int dos_open(std::string_view name, DosAccess access, DosBuffering buffering, DosNameMatch match) {
  // A held handle's name was opened before, so it holds no NUL: its reopen needs no test.
  if (access != DosAccess::read_only && buffering == DosBuffering::held_over) {
    const int kept = reopen_held(name, static_cast<int>(access));
    if (kept >= 0) return kept;
  }
  // The file system matches letter case by its own rule: the open itself finds a name
  // typed in another case, so `match` asks nothing more.
  static_cast<void>(match);
  if (holds_nul(name)) return dos_fail(dos_file_not_found);
  const int fd = open_trusted(std::string(name), access);
  if (fd < 0) return fail_on_name(errno, name);
  return take_handle(fd, name, access, buffering);
}

int dos_open_arrived(std::string_view name, DosAccess access, DosBuffering buffering) {
  const auto wide = windows_form(name);
  if (!wide) return -1;
  const HANDLE handle = create_file(*wide, desired_access(access), OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, false);
  if (handle == INVALID_HANDLE_VALUE) return fail_on_last_error(name);
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || is_link_itself(handle) ||
      !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return dos_fail(dos_sharing_violation);
  }
  const int fd = descriptor_of(handle, access);
  if (fd < 0) return dos_fail(dos_error_of_errno(errno));
  return take_handle(fd, name, access, buffering);
}

int dos_reopen_held(std::string_view name, DosAccess access) {
  return access == DosAccess::read_only ? -1 : reopen_held(name, static_cast<int>(access));
}

int dos_create_new(std::string_view name, DosBuffering buffering) {
  const auto wide = windows_form(name);
  if (!wide) return -1;
  const HANDLE handle = create_file(*wide, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, 0, true);
  if (handle == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_EXISTS) return dos_fail(dos_file_exists);
    return fail_on_last_error(name);
  }
  const int fd = descriptor_of(handle, DosAccess::read_write);
  if (fd < 0) return dos_fail(dos_error_of_errno(errno));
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
  if (::_close(handle) == 0 && fault == 0) return true;
  if (fault != 0) fail_with_fault(fault);
  dos_fail(dos_error_of_errno(errno));
  return false;
}

int64_t dos_read(int handle, std::span<uint8_t> destination) {
  if (destination.empty()) return 0;
  int64_t count;
  if (Channel* const channel = buffered_channel(handle)) {
    count = buffered_read(*channel, destination.data(), destination.size());
  } else if (is_slow(handle)) {
    count = read_slow(handle, destination.data(), destination.size());
  } else {
    before_blocking();
    DWORD taken = 0;
    if (ReadFile(os_handle(handle), destination.data(), count_of(destination.size()), &taken,
                 nullptr)) {
      count = taken;
    } else if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) {
      count = 0;  // the other end closed: the end of the data
    } else {
      return fail_with_last_error();
    }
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
  const int64_t count = buffered_read(*channel, destination.data(), destination.size());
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
    // A short count tells why: a full disk, a quota, or a device error.
    if (taken < source.size()) dos_fail(dos_error_of_errno(errno));
    return static_cast<int64_t>(taken);
  }
  std::size_t taken = 0;
  while (taken < source.size()) {
    before_blocking();
    DWORD count = 0;
    const int fault = fault_at(FaultCall::write, handle);
    if (fault != 0 ? faulted_call(fault)
                   : WriteFile(os_handle(handle), source.data() + taken,
                               count_of(source.size() - taken), &count, nullptr)) {
      if (count == 0) {
        dos_fail(dos_disk_full);
        break;
      }
      taken += count;
      continue;
    }
    fail_with_last_error();
    if (dos_last_error() == dos_disk_full) break;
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
  // On a device or a pipe the offset means nothing.
  if (!is_disk(handle)) return offset;
  LARGE_INTEGER to{};
  to.QuadPart = offset;
  LARGE_INTEGER now{};
  if (!SetFilePointerEx(os_handle(handle), to, &now, FILE_BEGIN)) return fail_with_last_error();
  return now.QuadPart;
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
  if (!is_disk(handle)) return 0;
  LARGE_INTEGER now{};
  if (!SetFilePointerEx(os_handle(handle), LARGE_INTEGER{}, &now, FILE_END)) {
    return fail_with_last_error();
  }
  return now.QuadPart;
}

int dos_device_information(int handle) {
  if (is_buffered(handle)) return 0;  // only ordinary files are buffered
  const HANDLE os = os_handle(handle);
  if (os == INVALID_HANDLE_VALUE) return dos_fail(dos_error_of_errno(EBADF));
  const DWORD type = GetFileType(os);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return fail_with_last_error();
  // NUL and CON are character devices; a pipe counts as one, as a FIFO does on POSIX.
  return type == FILE_TYPE_DISK ? 0 : device_info_character_device;
}

void dos_write_behind(int handle) {
  if (Channel* const channel = buffered_channel(handle)) channel->write_behind();
}

void dos_expect_copy_of(int handle) {
  LARGE_INTEGER size{};
  if (is_disk(handle) && GetFileSizeEx(os_handle(handle), &size)) {
    disk_buffers().reservations.expect_writes(size.QuadPart);
  }
}

bool dos_file_identity(int handle, FileIdentity& identity) {
  if (const Channel* const channel = buffered_channel(handle)) {
    identity = channel->disk.identity;
    return true;
  }
  if (identity_of_handle(os_handle(handle), identity)) return true;
  fail_with_errno();
  return false;
}

bool dos_same_file(int handle, std::string_view name) {
  if (holds_nul(name)) return false;
  const auto wide = wide_name(name);
  if (!wide) return false;
  const HANDLE named =
      create_file(*wide, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, false);
  if (named == INVALID_HANDLE_VALUE) return false;
  FileIdentity open_file;
  FileIdentity found;
  const bool same = identity_of_handle(os_handle(handle), open_file) &&
                    identity_of_handle(named, found) && open_file == found;
  CloseHandle(named);
  return same;
}

bool dos_is_standard_output_file(int handle) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE || GetFileType(out) != FILE_TYPE_DISK) {
    return false;
  }
  FileIdentity standard_output;
  FileIdentity identity;
  return identity_of_handle(out, standard_output) && dos_file_identity(handle, identity) &&
         identity == standard_output;
}

bool dos_delete(std::string_view name, DosNameMatch match) {
  static_cast<void>(match);  // the file system's own case rule finds the file
  const auto wide = windows_form(name);
  if (!wide) return false;
  // The name itself: a link goes, never what it points to.
  const HANDLE handle = open_to_delete(*wide, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    fail_on_last_error(name);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    fail_with_last_error();
    CloseHandle(handle);
    return false;
  }
  // A folder, and a read-only file, are refused.
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    CloseHandle(handle);
    dos_fail(dos_access_denied);
    return false;
  }
  FileIdentity identity;
  if (identity_of_handle(handle, identity) && !release_file(identity)) {
    const int error = errno;
    CloseHandle(handle);
    dos_fail(dos_error_of_errno(error));
    return false;
  }
  const bool deleted = delete_by_handle(handle);
  const DWORD code = GetLastError();
  CloseHandle(handle);
  if (!deleted) {
    fail_on_name(errno_of_win32(code), name);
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
