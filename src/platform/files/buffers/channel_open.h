// A handle just opened made a buffered channel. Invariant: a file has one channel that
// gathers its writes, or, while it is open through two handles at once, channels that
// write straight through in the order the program writes and keep no copy of its bytes.
#pragma once

#include <string_view>

namespace vornex {

// Makes `fd`, just opened as `name` with `access`, a buffered channel if it is an
// ordinary file; `keep` says whether a close keeps it. A kept channel of the same file is
// written out and closed first; if the file is open already through another channel, both
// then write straight through. -1 with errno set if `fd` cannot be examined or the writes
// gathered for the file before could not be written out.
int buffer_handle(int fd, std::string_view name, int access, bool keep);

}  // namespace vornex
