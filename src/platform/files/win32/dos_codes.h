// The DOS extended error code that the program's error table takes for a Win32 error code
// (GetLastError): the file calls on Windows report their failures in the same DOS codes
// as on POSIX, so each failure ends with the error number DOS would have given. Pure: no
// Windows header, built and tested on every platform.
#pragma once

#include <cstdint>

namespace vornex {

// The DOS code of `win32_code`. Win32 keeps DOS's extended codes: 1 to 88 stand for
// themselves, but 14, which DOS leaves reserved and Win32 uses for "out of memory". The
// later codes the file calls meet take the DOS code of what they mean (a full disk, a file
// that exists, a name the file system cannot take, a file in use); the rest are "general
// failure", as an unknown errno is on POSIX. 0, which a failed call should never leave,
// is "general failure" too, never "no error".
//
// A call that a break cancelled (ERROR_OPERATION_ABORTED) maps to "general failure" as an
// interrupted call does on POSIX: the file layer tells it by the break flag, first.
int dos_code_of_win32_error(std::uint32_t win32_code);

// Whether `win32_code` is what a file system answers to a query of a file that it does not
// have at all (an invalid function, parameter or level; not supported; not implemented),
// rather than a failure of the file or the handle: the file layer then asks another way,
// or goes without the answer.
bool win32_query_unsupported(std::uint32_t win32_code);

}  // namespace vornex
