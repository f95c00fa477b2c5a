#include "platform/files/durability.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/path_parts.h"
#include "platform/files/posix/faulted_calls.h"

namespace vornex {

bool sync_file(int fd) {
  int result;
  do {
    const int fault = fault_at(FaultCall::sync, fd);
    result = fault == 0 ? ::fsync(fd) : faulted_call(fault);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool sync_folder_entry(std::string_view name) {
  const std::string_view directory = directory_part(name);
  const std::string folder = directory.empty() ? std::string(".") : std::string(directory);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES;
  // A file system that cannot sync a folder (EINVAL) keeps its entries its own way.
  if (!sync_file(fd) && errno != EINVAL) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace vornex
