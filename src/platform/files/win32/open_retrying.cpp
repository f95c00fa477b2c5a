#include "platform/files/win32/open_retrying.h"

#include <fcntl.h>
#include <io.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/files/blocking_calls.h"
#include "platform/files/dos_errors.h"
#include "platform/files/win32/dos_codes.h"
#include "platform/files/win32/file_ids.h"
#include "platform/files/win32/retry_policy.h"
#include "platform/files/win32/wide_names.h"
#include "platform/process/signal_flags.h"

namespace vornex {

namespace {

// The process's current folder as Windows gives it.
std::u16string current_folder() {
  std::wstring folder(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0) return u"C:\\";
    if (length < folder.size()) {
      folder.resize(length);
      break;
    }
    folder.resize(length);
  }
  return std::u16string(folder.begin(), folder.end());
}

}  // namespace

std::optional<std::wstring> wide_name(std::string_view name) {
  const auto wide = windows_name(name, current_folder());
  if (!wide) return std::nullopt;
  return std::wstring(wide->begin(), wide->end());
}

int errno_of_win32(DWORD code) {
  if (code == ERROR_OPERATION_ABORTED && break_requested) return EINTR;
  const int dos = dos_code_of_win32_error(code);
  switch (dos) {
    case dos_file_not_found:
      return ENOENT;
    case dos_access_denied:
      return EACCES;
    case dos_insufficient_memory:
      return ENOMEM;
    case dos_disk_full:
      return ENOSPC;
    case dos_file_exists:
      return EEXIST;
    default:
      return errno_of_dos_base + dos;
  }
}

int fail_with_errno() {
  errno = errno_of_win32(GetLastError());
  return -1;
}

int fail_with_last_error() {
  const DWORD code = GetLastError();
  if (code == ERROR_OPERATION_ABORTED && break_requested) return cut_short();
  return dos_fail(dos_code_of_win32_error(code));
}

HANDLE os_handle(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

int descriptor_of(HANDLE handle, DosAccess access) {
  const int flags = _O_BINARY | (access == DosAccess::read_only ? _O_RDONLY : 0);
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

DWORD desired_access(DosAccess access) {
  switch (access) {
    case DosAccess::read_only:
      return GENERIC_READ;
    case DosAccess::write_only:
      return GENERIC_WRITE;
    case DosAccess::read_write:
      return GENERIC_READ | GENERIC_WRITE;
  }
  return GENERIC_READ;
}

HANDLE create_file(const std::wstring& name, DWORD access, DWORD disposition, DWORD flags,
                   bool held_up_retried) {
  int spent_ms = 0;
  for (;;) {
    before_blocking();
    const HANDLE handle =
        CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, disposition, flags | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || !held_up_retried) return handle;
    const DWORD code = GetLastError();
    const auto wait = held_up_retry_wait(code, spent_ms);
    if (!wait || break_requested) {
      SetLastError(code);
      return INVALID_HANDLE_VALUE;
    }
    Sleep(static_cast<DWORD>(*wait));
    spent_ms += *wait;
  }
}

bool identity_of_handle(HANDLE handle, FileIdentity& identity) {
  FILE_ID_INFO id{};
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    std::array<uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), id.FileId.Identifier, bytes.size());
    identity = identity_of_file_id(id.VolumeSerialNumber, bytes);
    return true;
  }
  if (!win32_query_unsupported(GetLastError())) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity =
      identity_of_file_index(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
  return true;
}

bool is_link_itself(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return false;
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  return tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT;
}

HANDLE open_to_delete(const std::wstring& name, DWORD access) {
  return create_file(name, DELETE | FILE_READ_ATTRIBUTES | access, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, true);
}

// FileDispositionInfoEx (Windows 10 1607 and later), which the headers name only for a
// later _WIN32_WINNT than the program's.
constexpr auto file_disposition_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

bool delete_by_handle(HANDLE handle) {
  FILE_DISPOSITION_INFO_EX posix{};
  posix.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS;
  if (SetFileInformationByHandle(handle, file_disposition_info_ex, &posix, sizeof posix)) {
    return true;
  }
  // FAT32, shares and older systems have only the delete at the last close.
  FILE_DISPOSITION_INFO plain{};
  plain.DeleteFile = TRUE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &plain, sizeof plain);
}

}  // namespace vornex
