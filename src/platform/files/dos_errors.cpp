#include "platform/files/dos_errors.h"

#include <cerrno>
#include <string>

namespace vornex {

namespace {

int last_error = 0;
std::string failed_write;

}  // namespace

int dos_fail(int dos_code) {
  last_error = dos_code;
  return -1;
}

int dos_last_error() {
  return last_error;
}

void dos_note_failed_write(std::string_view name) {
  // Taken only when a write has failed; no memory for the name leaves it unknown.
  try {
    failed_write.assign(name);
  } catch (...) {
    failed_write.clear();
  }
}

std::string_view dos_failed_write_name() {
  return failed_write;
}

int dos_error_of_errno(int err) {
  if (const int own = dos_error_of_system_errno(err); own != 0) return own;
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
    case EIO:
    default:
      return dos_general_failure;
  }
}

}  // namespace vornex
