#include "platform/files/durability.h"

#include "platform/files/win32/faulted_calls.h"
#include "platform/files/win32/open_retrying.h"

namespace vornex {

bool sync_file(int fd) {
  // Also flushes the drive's own cache.
  const int fault = fault_at(FaultCall::sync, fd);
  if (fault != 0 ? faulted_call(fault) : FlushFileBuffers(os_handle(fd))) return true;
  fail_with_errno();
  return false;
}

bool sync_folder_entry(std::string_view name) {
  // NTFS journals its folder entries, and a folder's handle cannot be flushed: the entry
  // is the file system's to keep, as on a POSIX file system that cannot sync a folder.
  static_cast<void>(name);
  return true;
}

}  // namespace vornex
