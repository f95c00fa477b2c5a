#include "platform/files/display_hooks.h"

#include <cerrno>

#include "platform/process/standard_handles.h"
#include "platform/process/text_output.h"

namespace vornex {

namespace {

void (*blocking_hook)() = nullptr;
void (*wait_signal_hook)() = nullptr;
void (*error_line_hook)() = nullptr;

// Calls `hook`, if set, with errno kept.
void call_keeping_errno(void (*hook)()) {
  if (hook == nullptr) return;
  const int saved_errno = errno;
  hook();
  errno = saved_errno;
}

}  // namespace

void set_before_blocking(void (*hook)()) {
  blocking_hook = hook;
}

void before_blocking() {
  call_keeping_errno(blocking_hook);
}

void set_after_wait_signal(void (*hook)()) {
  wait_signal_hook = hook;
}

void after_wait_signal() {
  call_keeping_errno(wait_signal_hook);
}

void set_after_error_line(void (*hook)()) {
  error_line_hook = hook;
}

void say_on_standard_error(std::string_view line) {
  write_all(standard_error, line);
  if (error_line_hook != nullptr) error_line_hook();
}

}  // namespace vornex
