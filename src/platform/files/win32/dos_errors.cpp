#include "platform/files/dos_errors.h"

#include <cerrno>

namespace vornex {

// The Win32 files report their failures as DOS codes, or as errno values that carry them
// (from errno_of_dos_base up); the C run-time's own values stand for what they mean.
int dos_error_of_system_errno(int err) {
  if (err > errno_of_dos_base) return err - errno_of_dos_base;
  return err == EEXIST ? dos_file_exists : 0;
}

}  // namespace vornex
