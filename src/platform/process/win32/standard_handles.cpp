#include "platform/process/standard_handles.h"

#include <fcntl.h>
#include <io.h>

namespace vornex {

void open_standard_handles() {
  for (int fd = standard_input; fd <= standard_error; ++fd) {
    // A handle the program was started without (a closed one, or none, as for a program
    // started from a window) has no system handle behind its descriptor.
    if (::_get_osfhandle(fd) < 0) {
      const int opened = ::_open("NUL", _O_RDWR | _O_BINARY);
      if (opened >= 0 && opened != fd) {
        ::_dup2(opened, fd);
        ::_close(opened);
      }
    }
    // Binary mode: the C run-time would otherwise turn each LF written into CR LF, and drop
    // the CRs and stop at byte 0x1A on reads; the program writes and reads bytes as Linux
    // does.
    ::_setmode(fd, _O_BINARY);
  }
}

}  // namespace vornex
