#include "platform/files/dos_errors.h"

#include <cerrno>

namespace vornex {

int dos_error_of_errno(int err) {
  switch (err) {
    case ENOENT:
      return dos_file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_path_not_found;
    case EMFILE:
    case ENFILE:
      return dos_too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:   // a handle opened without the access the call needs
    case ESTALE:  // the file is no longer what the handle found, or another program changed it
      return dos_access_denied;
    case ENOMEM:
      return dos_insufficient_memory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos_disk_full;
    case EROFS:
      return dos_write_protected;
    case ETXTBSY:
    case EBUSY:
      return dos_sharing_violation;
    case EIO:
    default:
      return dos_general_failure;
  }
}

}  // namespace vornex
