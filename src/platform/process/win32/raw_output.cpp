#include "platform/process/raw_output.h"

#include <io.h>

#include <cerrno>
#include <climits>
#include <cstddef>

namespace vornex {

bool write_bytes(int handle, std::string_view bytes) {
  // The C run-time's descriptors are in binary mode (open_standard_handles, the file
  // calls), so the bytes go out as they are, with no CR put before a line end.
  while (!bytes.empty()) {
    const unsigned chunk = bytes.size() > INT_MAX ? INT_MAX : static_cast<unsigned>(bytes.size());
    const int n = ::_write(handle, bytes.data(), chunk);
    if (n <= 0) {
      if (n == 0) errno = 0;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace vornex
