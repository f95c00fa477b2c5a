// Text the program writes outside the screen: the lines on standard error and the reports
// of --check. Nothing can report a failure of these writes any more, so they are made
// whole where the system allows and are otherwise lost.
#pragma once

#include <string_view>

namespace vornex {

// Writes the whole `text` to `fd`, through short writes and interrupted calls; stops at
// the first write that fails.
void write_all(int fd, std::string_view text);

}  // namespace vornex
