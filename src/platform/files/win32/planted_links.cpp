#include "platform/files/planted_links.h"

namespace vornex {

// Windows has no folder that every user may write to and only owners delete from, which
// is where another user's link could wait under a name; the run's own files are kept from
// links by their reparse tag instead (platform/files/win32/file_calls.cpp). So no link is
// planted, and there is nothing to compare the opened file with.
LinkWalk walk_links(const std::string& path) {
  static_cast<void>(path);
  return LinkWalk{};
}

}  // namespace vornex
