#include "platform/files/file_calls.h"

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/files/blocking_calls.h"
#include "platform/files/win32/faulted_calls.h"
#include "platform/files/win32/file_owners.h"
#include "platform/files/win32/open_retrying.h"
#include "platform/files/win32/reserved_device_names.h"

namespace vornex {

namespace {

// Windows' form of `name` for a call that may create, open itself or delete the file: none
// (errno set) for a name no Windows file can have, or one of Windows' own device names,
// which is never written, taken or deleted as a file.
std::optional<std::wstring> windows_form(const std::string& name) {
  auto wide = wide_name(name);
  if (!wide) {
    errno = ENOENT;
    return std::nullopt;
  }
  if (names_windows_device(name)) {
    errno = EACCES;
    return std::nullopt;
  }
  return wide;
}

DWORD count_of(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
}

// errno set from GetLastError(); false.
bool fails() {
  fail_with_errno();
  return false;
}

bool is_disk(HANDLE handle) {
  return GetFileType(handle) == FILE_TYPE_DISK;
}

// What `handle` is: a disk's file, folder or link (when opened without following it), or a
// device or a pipe.
bool look_at(HANDLE handle, FileLook& look) {
  look = FileLook{};
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return fails();
  // NUL and CON are character devices; a pipe counts as one, as a FIFO does on POSIX.
  if (type != FILE_TYPE_DISK) {
    look.kind = FileKind::device;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return fails();
  if (!identity_of_handle(handle, look.identity)) return fails();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && is_link_itself(handle)) {
    look.kind = FileKind::link;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    look.kind = FileKind::folder;
  } else {
    look.kind = FileKind::ordinary;
  }
  look.read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  look.size =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  return true;
}

}  // namespace

bool look_at_handle(int fd, FileLook& look) {
  return look_at(os_handle(fd), look);
}

bool look_at_name(const std::string& name, FileLook& look) {
  const auto wide = wide_name(name);
  if (!wide) {
    errno = ENOENT;
    return false;
  }
  const HANDLE handle =
      create_file(*wide, FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, false);
  if (handle == INVALID_HANDLE_VALUE) return fails();
  const bool looked = look_at(handle, look);
  CloseHandle(handle);
  return looked;
}

bool handle_identity(int fd, FileIdentity& identity) {
  const HANDLE handle = os_handle(fd);
  // A pipe or a device is no file of a volume (nor is a handle that is none).
  if (!is_disk(handle)) {
    errno = EBADF;
    return false;
  }
  return identity_of_handle(handle, identity) || fails();
}

bool identity_of_name(const std::string& name, FileIdentity& identity) {
  const auto wide = wide_name(name);
  if (!wide) {
    errno = ENOENT;
    return false;
  }
  const HANDLE named =
      create_file(*wide, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, false);
  if (named == INVALID_HANDLE_VALUE) return fails();
  const bool known = identity_of_handle(named, identity);
  if (!known) fail_with_errno();
  CloseHandle(named);
  return known;
}

// The owner is asked of the file itself (platform/files/win32/owner_rule.h).
bool owned_by_user(int fd, const FileLook& look) {
  static_cast<void>(look);
  return owner_is_user(os_handle(fd));
}

int64_t read_some(int fd, uint8_t* data, std::size_t size) {
  before_blocking();
  DWORD taken = 0;
  if (ReadFile(os_handle(fd), data, count_of(size), &taken, nullptr)) return taken;
  // The other end closed: the end of the data.
  if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
  return fail_with_errno();
}

int64_t write_some(int fd, const uint8_t* data, std::size_t size) {
  before_blocking();
  DWORD count = 0;
  const int fault = fault_at(FaultCall::write, fd);
  if (fault != 0 ? faulted_call(fault)
                 : WriteFile(os_handle(fd), data, count_of(size), &count, nullptr))
    return count;
  return fail_with_errno();
}

int64_t seek_handle(int fd, int64_t offset) {
  const HANDLE handle = os_handle(fd);
  if (!is_disk(handle)) return offset;
  LARGE_INTEGER to{};
  to.QuadPart = offset;
  LARGE_INTEGER now{};
  if (!SetFilePointerEx(handle, to, &now, FILE_BEGIN)) return fail_with_errno();
  return now.QuadPart;
}

int64_t seek_handle_end(int fd) {
  const HANDLE handle = os_handle(fd);
  if (!is_disk(handle)) return 0;
  LARGE_INTEGER now{};
  if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &now, FILE_END)) return fail_with_errno();
  return now.QuadPart;
}

bool close_handle(int fd) {
  const int fault = fault_at(FaultCall::close, fd);
  const bool closed = ::_close(fd) == 0;
  if (fault == 0) return closed;
  fail_with_fault(fault);
  return false;
}

int create_new_file(const std::string& name, NewFile kind) {
  const auto wide = windows_form(name);
  if (!wide) return -1;
  // An own file never goes through a link: CREATE_NEW finds the link itself there.
  const DWORD flags = kind == NewFile::own ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
  const HANDLE handle = create_file(*wide, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, flags, true);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    errno =
        code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? EEXIST : errno_of_win32(code);
    return -1;
  }
  return descriptor_of(handle, DosAccess::read_write);
}

// Windows opens nothing in a way that waits; a reparse point is opened as itself, and the
// look tells the caller what it is.
int open_itself(const std::string& name, DosAccess access, FileLook& look) {
  const auto wide = windows_form(name);
  if (!wide) return -1;
  const HANDLE handle = create_file(*wide, desired_access(access), OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, false);
  if (handle == INVALID_HANDLE_VALUE) return fail_with_errno();
  if (!look_at(handle, look)) {
    CloseHandle(handle);
    return not_itself;
  }
  return descriptor_of(handle, access);
}

// Windows deletes through a handle: the hold opens the name itself (a link, not its
// target; a folder too) with DELETE access, and read access where asked for and allowed.
bool hold_to_delete(const std::string& name, bool with_read, DeletionHold& hold) {
  const auto wide = windows_form(name);
  if (!wide) return false;
  HANDLE handle = open_to_delete(*wide, with_read ? GENERIC_READ : 0);
  if (handle == INVALID_HANDLE_VALUE && with_read && GetLastError() == ERROR_ACCESS_DENIED) {
    handle = open_to_delete(*wide, 0);
  }
  if (handle == INVALID_HANDLE_VALUE) return fails();
  if (!look_at(handle, hold.look)) {
    CloseHandle(handle);
    return false;
  }
  hold.fd = descriptor_of(handle, DosAccess::read_write);
  return hold.fd >= 0;
}

int lockable(const std::string& name, DeletionHold& hold) {
  static_cast<void>(name);
  return hold.fd;
}

bool delete_held(const std::string& name, DeletionHold& hold) {
  static_cast<void>(name);
  const bool deleted = delete_by_handle(os_handle(hold.fd));
  const DWORD code = GetLastError();
  hold.let_go();
  if (!deleted) errno = errno_of_win32(code);
  return deleted;
}

}  // namespace vornex
