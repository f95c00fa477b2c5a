#include "platform/process/text_output.h"

#include <cerrno>
#include <cstddef>
#include <new>
#include <string>

#include "platform/process/byte_escapes.h"
#include "platform/process/raw_output.h"

namespace vornex {

namespace {

// With no memory for the shown text: the plain runs and the escapes one write each.
bool write_piecewise(int fd, std::string_view text) {
  while (!text.empty()) {
    const std::size_t plain = shown_as_is_length(text);
    if (!write_bytes(fd, text.substr(0, plain))) return false;
    text.remove_prefix(plain);
    if (text.empty()) break;
    char escape[escape_length];
    write_escape(static_cast<unsigned char>(text.front()), escape);
    if (!write_bytes(fd, std::string_view(escape, escape_length))) return false;
    text.remove_prefix(1);
  }
  return true;
}

}  // namespace

bool write_all(int fd, std::string_view text) {
  if (shown_as_is_length(text) == text.size()) return write_bytes(fd, text);
  std::string shown;
  try {
    shown = escaped_text(text);
  } catch (const std::bad_alloc&) {
    return write_piecewise(fd, text);
  }
  return write_bytes(fd, shown);
}

}  // namespace vornex
