// (Win32 implementation files only) Whose an open file is: its owner, read by
// GetSecurityInfo, as the process sees it (the process's user, the Administrators group,
// anyone else, or none to be read), and whether the process has the Administrators group
// enabled; the rule that decides is platform/files/win32/owner_rule.h.
#pragma once

#include <windows.h>

namespace vornex {

// Whether the file open as `handle` (with READ_CONTROL access, which GENERIC_READ and
// GENERIC_WRITE both hold) is taken as the user's own, by owner_taken.
bool owner_is_user(HANDLE handle);

}  // namespace vornex
