// Whether a file that appeared under a name while the run was creating it there may be
// taken as the user's own on Windows, by its owner. Pure: the owner comes in as what it is
// to the process, so the rule builds and is tested on every platform; reading the owner and
// the process's user is the Win32 files' (platform/files/win32/file_owners.h).
//
// Taken are a file owned by the process's user, and one owned by the Administrators group
// when the process has that group enabled (it runs elevated, or as an administrator with
// User Account Control off): Windows makes such a process's new files the group's rather
// than the user's, so a file the same user's elevated program made a moment earlier is the
// group's, and such a process may take any file there is anyway, so no other user gains by
// it. A process that has the group only for denying (an administrator not elevated) does
// not take the group's files: an elevated program could have put one there for it.
//
// Where the owner cannot be read, the file is taken as before any owner was asked for:
// FAT and exFAT keep no owners (Windows reports everyone as the owner of their files), and
// some network shares and file system drivers answer no security query at all
// (win32_query_unsupported of platform/files/win32/dos_codes.h). Any other failure to read
// it, such as access denied, leaves the file not the user's.
#pragma once

#include <cstdint>

namespace vornex {

// A file's owner, as the process sees it.
enum class FileOwner : uint8_t {
  unreadable,      // the file system keeps or tells no owner (a null owner, everyone)
  user,            // the process's own user
  administrators,  // the Administrators group
  other,           // anyone else: another user, a service, the system
};

// Whether a file owned by `owner` is taken as the user's, `administrators_enabled` telling
// whether the process's token has the Administrators group enabled.
bool owner_taken(FileOwner owner, bool administrators_enabled);

}  // namespace vornex
