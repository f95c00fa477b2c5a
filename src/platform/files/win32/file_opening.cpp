#include "platform/files/file_opening.h"

#include <cerrno>

#include "platform/files/slow_reads.h"
#include "platform/files/win32/open_retrying.h"
#include "platform/files/win32/reserved_device_names.h"

namespace vornex {

int open_flags(DosAccess access) {
  return static_cast<int>(desired_access(access));
}

// Windows opens nothing in a way that waits: a pipe's wait is made by its reads.
void make_blocking(int fd) {
  static_cast<void>(fd);
}

// No link is planted on Windows (platform/files/win32/planted_links.cpp): the name is
// opened as it is. One of Windows' own device names opens nothing, so that no run reads a
// bank from a device or writes its papers into one.
int open_trusted(const std::string& path, DosAccess access) {
  const auto wide = wide_name(path);
  if (!wide) {
    errno = ENOENT;
    return -1;
  }
  if (names_windows_device(path)) {
    errno = EACCES;
    return -1;
  }
  const HANDLE handle = create_file(*wide, desired_access(access), OPEN_EXISTING, 0, false);
  if (handle == INVALID_HANDLE_VALUE) return fail_with_errno();
  // A folder opens only with backup semantics, which are not asked for; a device or a
  // pipe is read as it comes.
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  const int fd = descriptor_of(handle, access);
  if (fd < 0) return -1;
  if (!disk && access == DosAccess::read_only) note_slow(fd);
  return fd;
}

}  // namespace vornex
