#include "platform/files/dos_errors.h"

#include <cerrno>

namespace vornex {

// The Win32 files report their failures as DOS codes, or as errno values that carry them
// (from errno_of_dos_base up); the C run-time's own values stand for what they mean.
int dos_error_of_errno(int err) {
  if (err > errno_of_dos_base) return err - errno_of_dos_base;
  switch (err) {
    case ENOENT:
      return dos_file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
      return dos_path_not_found;
    case EMFILE:
    case ENFILE:
      return dos_too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:  // a handle opened without the access the call needs
      return dos_access_denied;
    case ENOMEM:
      return dos_insufficient_memory;
    case ENOSPC:
    case EFBIG:
      return dos_disk_full;
    case EROFS:
      return dos_write_protected;
    case ETXTBSY:
    case EBUSY:
      return dos_sharing_violation;
    case EEXIST:
      return dos_file_exists;
    default:
      return dos_general_failure;
  }
}

}  // namespace vornex
