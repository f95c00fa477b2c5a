#include "platform/files/dos_errors.h"

#include <cerrno>

namespace vornex {

int dos_error_of_system_errno(int err) {
  switch (err) {
    case ESTALE:  // the file is no longer what the handle found, or another program changed it
      return dos_access_denied;
    case EDQUOT:  // the user's quota, full as a disk is
      return dos_disk_full;
    default:
      return 0;
  }
}

}  // namespace vornex
