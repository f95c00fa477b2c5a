// (Win32 implementation files only) What every Win32 file call shares: a name in Windows'
// form, a file opened by CreateFileW (binary, sharing read, write and delete) and kept as a
// C run-time descriptor, a Win32 failure told as errno or as the last DOS code, a file's
// identity and whether a handle is a link's own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/dos_access.h"
#include "platform/files/file_identity.h"

namespace vornex {

// Windows' form of the program's `name` (platform/files/win32/wide_names.h); none when no
// Windows file can have it, which the calls report as "file not found".
std::optional<std::wstring> wide_name(std::string_view name);

// The errno value that stands for the Win32 failure `code` in the calls that report errno
// (platform/files/dos_errors.h tells it back as its DOS code); a call a break cancelled is
// EINTR.
int errno_of_win32(DWORD code);
// errno set from GetLastError(); returns -1.
int fail_with_errno();
// The DOS code of GetLastError() recorded as the last failure; returns -1.
int fail_with_last_error();

// The Windows handle under the descriptor `fd`; INVALID_HANDLE_VALUE when it has none.
HANDLE os_handle(int fd);
// A descriptor of the C run-time, in binary mode, that owns `handle` from now on; -1 with
// errno set, and `handle` closed, when none can be had.
int descriptor_of(HANDLE handle, DosAccess access);

// The CreateFileW access of `access`.
DWORD desired_access(DosAccess access);
// CreateFileW of `name` sharing read, write and delete, with `access`, `disposition` and
// `flags`. With `held_up_retried`, a failure that another program holds up for a moment
// (platform/files/win32/retry_policy.h) is tried again for up to a second, a break ending
// the waits. INVALID_HANDLE_VALUE with GetLastError() set on failure.
HANDLE create_file(const std::wstring& name, DWORD access, DWORD disposition, DWORD flags,
                   bool held_up_retried);

// The identity of the file open as `handle`: its volume's serial number and its id there,
// by FileIdInfo, else where the file system refuses that by its 64-bit file index
// (platform/files/win32/file_ids.h). False with GetLastError() set.
bool identity_of_handle(HANDLE handle, FileIdentity& identity);
// Whether `handle`, opened with FILE_FLAG_OPEN_REPARSE_POINT, is a symbolic link or a
// junction itself rather than a file (other reparse points, such as a sync client's
// placeholders, are files).
bool is_link_itself(HANDLE handle);

// Opens what `name` names itself (a link, not its target; a folder too), to be looked at
// and deleted: with DELETE access and `access`, held-up failures tried again.
HANDLE open_to_delete(const std::wstring& name, DWORD access);
// Deletes the file open as `handle` (opened with DELETE access): with POSIX semantics,
// which free the name at once, where the file system has them, else when its last handle
// closes. False with GetLastError() set.
bool delete_by_handle(HANDLE handle);

}  // namespace vornex
