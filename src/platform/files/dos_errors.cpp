#include "platform/files/dos_errors.h"

#include <cerrno>
#include <string>

namespace vornex {

namespace {

int last_error = 0;
std::string failed_write;

}  // namespace

int dos_fail(int dos_code) {
  last_error = dos_code;
  return -1;
}

int dos_last_error() {
  return last_error;
}

void dos_note_failed_write(std::string_view name) {
  // Taken only when a write has failed; no memory for the name leaves it unknown.
  try {
    failed_write.assign(name);
  } catch (...) {
    failed_write.clear();
  }
}

std::string_view dos_failed_write_name() {
  return failed_write;
}

}  // namespace vornex
