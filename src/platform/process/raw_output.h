// Bytes written as they are to a handle, through short writes and interrupted calls: the
// system's part of text output (platform/process/text_output.h), which escapes what goes
// through it. Nothing else writes outside the screen.
#pragma once

#include <string_view>

namespace vornex {

// Writes all of `bytes` to `handle`; stops at the first write that fails. True when all
// of it was written; otherwise errno tells why (0 for a write that took nothing).
bool write_bytes(int handle, std::string_view bytes);

}  // namespace vornex
