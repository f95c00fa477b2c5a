// The Win32 error that stands for a Linux errno in the fault seam's Windows build: the
// tests name a failure by its Linux errno number, and the Windows program must meet the
// failure that its own error map turns into the DOS code the Linux program gives that
// errno, and so into the same error number. Pure, and by value: it builds where there is
// no Windows header, and where the system's errno numbers are not Linux's.
#pragma once

#include <cstdint>

namespace vornex {

constexpr std::uint32_t win32_error_of_linux_errno(int linux_errno) {
  switch (linux_errno) {
    case 2:         // ENOENT
      return 2;     // ERROR_FILE_NOT_FOUND
    case 20:        // ENOTDIR
    case 36:        // ENAMETOOLONG
    case 40:        // ELOOP
      return 3;     // ERROR_PATH_NOT_FOUND
    case 23:        // ENFILE
    case 24:        // EMFILE
      return 4;     // ERROR_TOO_MANY_OPEN_FILES
    case 1:         // EPERM
    case 9:         // EBADF
    case 13:        // EACCES
    case 21:        // EISDIR
    case 116:       // ESTALE
      return 5;     // ERROR_ACCESS_DENIED
    case 12:        // ENOMEM
      return 8;     // ERROR_NOT_ENOUGH_MEMORY
    case 30:        // EROFS
      return 19;    // ERROR_WRITE_PROTECT
    case 16:        // EBUSY
    case 26:        // ETXTBSY
      return 32;    // ERROR_SHARING_VIOLATION
    case 28:        // ENOSPC
      return 112;   // ERROR_DISK_FULL
    case 27:        // EFBIG
      return 223;   // ERROR_FILE_TOO_LARGE
    case 122:       // EDQUOT
      return 1295;  // ERROR_DISK_QUOTA_EXCEEDED
    case 5:         // EIO
      return 1117;  // ERROR_IO_DEVICE
    default:
      return 31;  // ERROR_GEN_FAILURE: what Linux's program makes of any other errno
  }
}

}  // namespace vornex
