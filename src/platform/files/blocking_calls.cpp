#include "platform/files/blocking_calls.h"

#include <fcntl.h>

#include "platform/files/dos_errors.h"

namespace vornex {

namespace {

void (*blocking_hook)() = nullptr;

}  // namespace

void set_before_blocking(void (*hook)()) {
  blocking_hook = hook;
}

void before_blocking() {
  if (blocking_hook == nullptr) return;
  const int saved_errno = errno;
  blocking_hook();
  errno = saved_errno;
}

int cut_short() {
  errno = EINTR;
  return dos_fail(dos_error_of_errno(EINTR));
}

int open_retrying(const char* path, int flags, OnBreak on_break) {
  return call_retrying(on_break, [&] { return ::open(path, flags, 0666); });
}

}  // namespace vornex
