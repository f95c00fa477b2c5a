#include "platform/process/standard_handles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vornex {

static_assert(standard_input == STDIN_FILENO && standard_output == STDOUT_FILENO &&
              standard_error == STDERR_FILENO);

void open_standard_handles() {
  for (int fd = standard_input; fd <= standard_error; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is taken, which is this one: the lower ones are open.
    const int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

}  // namespace vornex
