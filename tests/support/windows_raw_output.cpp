// (Windows tests, until the process base's Win32 side is in the core) The bytes of text
// output written as they are to a handle, as the process base writes them: the file calls'
// tests reach it through the line a wait says on standard error.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/process/raw_output.h"

namespace vornex {

bool write_bytes(int handle, std::string_view bytes) {
  const HANDLE os = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
  while (!bytes.empty()) {
    DWORD taken = 0;
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    if (!WriteFile(os, bytes.data(), count, &taken, nullptr) || taken == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(taken);
  }
  return true;
}

}  // namespace vornex
