#include "platform/files/blocking_calls.h"

#include "platform/files/dos_errors.h"

namespace vornex {

int cut_short() {
  errno = EINTR;
  return dos_fail(dos_error_of_errno(EINTR));
}

}  // namespace vornex
