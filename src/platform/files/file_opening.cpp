#include "platform/files/file_opening.h"

#include <cerrno>

#include "platform/files/buffers/disk_buffers.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_calls.h"
#include "platform/files/slow_reads.h"

namespace vornex {

namespace {

// `fd` closed after the failure `error`, which is recorded; -1. The close's own result is
// not looked at, but it goes through close_handle, so the fault seam counts it as any other.
int give_up(int fd, int error) {
  forget_slow(fd);
  close_handle(fd);
  return dos_fail(dos_error_of_errno(error));
}

}  // namespace

int take_handle(int fd, std::string_view name, DosAccess access, DosBuffering buffering) {
  if (access == DosAccess::read_only) {
    // What the buffers hold for the file goes out first, for this handle to read.
    FileIdentity identity;
    if (handle_identity(fd, identity) && !release_file(identity)) return give_up(fd, errno);
    return fd;
  }
  const int handle =
      buffer_handle(fd, name, static_cast<int>(access), buffering == DosBuffering::held_over);
  if (handle < 0) return give_up(fd, errno);
  return handle;
}

}  // namespace vornex
