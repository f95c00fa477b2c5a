#include "platform/files/slow_reads.h"

#include <algorithm>
#include <cerrno>

#include "platform/files/blocking_calls.h"
#include "platform/files/win32/open_retrying.h"
#include "platform/process/signal_flags.h"

namespace vornex {

namespace {

// How often a wait for a pipe looks again; between looks a break request is seen.
constexpr DWORD look_interval_ms = 20;

// Waits until the pipe `handle` has bytes, or its end, to give: false when a break is asked
// for first. Anything but a pipe (a character device) is read at once.
bool wait_readable(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_PIPE) return !break_requested;
  for (;;) {
    if (break_requested) return false;
    DWORD available = 0;
    // A failure (the writer gone) is the read's to report, as the pipe's end.
    if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
      return true;
    }
    Sleep(look_interval_ms);
    before_blocking();
  }
}

}  // namespace

int64_t read_slow(int fd, uint8_t* data, std::size_t size) {
  const HANDLE handle = os_handle(fd);
  if (!wait_readable(handle)) return cut_short();
  DWORD count = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
  if (ReadFile(handle, data, wanted, &count, nullptr)) return count;
  // The writer closed its end: the end of the pipe.
  if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
  return fail_with_errno();
}

}  // namespace vornex
