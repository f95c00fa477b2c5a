// (Win32 files only) What a Win32 call gives back where the fault seam fails it instead of
// letting it be made: FALSE with the hook's Win32 error as the last error, as the system
// leaves it, or TRUE with nothing done for a write that writes nothing (its count stays 0).
#pragma once

#include <windows.h>

#include "platform/files/fault_seam.h"
#include "platform/files/win32/open_retrying.h"

namespace vornex {

// The BOOL of the Win32 call that the hook's `fault` takes the place of.
inline BOOL faulted_call(int fault) {
  if (fault == fault_writes_nothing) return TRUE;
  SetLastError(static_cast<DWORD>(fault));
  return FALSE;
}

// errno set from the hook's `fault`, as fail_with_errno sets it from a Win32 call that
// failed with it; returns -1.
inline int fail_with_fault(int fault) {
  SetLastError(static_cast<DWORD>(fault));
  return fail_with_errno();
}

}  // namespace vornex
