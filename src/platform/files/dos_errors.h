// The DOS extended error codes of the file calls, and the code of the last failure, kept
// for dos_last_error() as DOS kept it: the POSIX errno of a failed call is told to the
// program in the codes it was written for.
#pragma once

#include <cerrno>
#include <string_view>

namespace vornex {

// The DOS extended error codes these calls report.
inline constexpr int dos_file_not_found = 2;
inline constexpr int dos_path_not_found = 3;
inline constexpr int dos_too_many_open_files = 4;
inline constexpr int dos_access_denied = 5;
inline constexpr int dos_insufficient_memory = 8;
inline constexpr int dos_no_more_files = 18;
inline constexpr int dos_write_protected = 19;
inline constexpr int dos_general_failure = 31;
inline constexpr int dos_sharing_violation = 32;
inline constexpr int dos_lock_violation = 33;
inline constexpr int dos_file_exists = 80;
// No room left on the disk for data written earlier and held in the disk buffers (DOS's
// "insufficient disk space"). A write refused outright or in part reports a short count
// instead.
inline constexpr int dos_disk_full = 39;

#ifdef _WIN32
// Windows' C run-time has no errno value for most of what the Win32 calls report: an
// errno value from this one up carries the DOS code itself (the base plus the code), for
// the calls that report errno.
inline constexpr int errno_of_dos_base = 0x4000;
// The errno value of a write stopped because another program changed its file.
inline constexpr int errno_changed_elsewhere = errno_of_dos_base + dos_access_denied;
#else
// The errno value of a write stopped because another program changed its file.
inline constexpr int errno_changed_elsewhere = ESTALE;
#endif

// The extended error code of the last failed call; 0 before any.
int dos_last_error();

// The DOS code for a POSIX errno value. ENOENT gives "file not found"; the calls that
// take a name turn it into "path not found" when the directory part does not exist.
int dos_error_of_errno(int err);
// The DOS code of an errno value that only this system reports, or reports with a meaning
// of its own (in the system's implementation file); 0 for the values every system shares,
// which dos_error_of_errno tells.
int dos_error_of_system_errno(int err);

// Records `dos_code` as the code of the last failed call; returns -1, the calls' failure
// value.
int dos_fail(int dos_code);

// The name of the file whose gathered writes the disk took last only in part, as it was
// opened; empty when none did. Noted where the writes go out, which may be in a call on
// another file or on none.
void dos_note_failed_write(std::string_view name);
std::string_view dos_failed_write_name();

}  // namespace vornex
