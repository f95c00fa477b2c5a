// The DOS call that makes a file empty, which only tests need (function 3Ch): creates an
// empty file under the name as given, or empties an existing one, and opens it read/write
// through the program's own file calls, so that its writes go through the disk buffers as
// the program's do. -1 with the DOS code of the failure, as the file calls fail.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "platform/files/dos_files.h"

namespace vornex {

inline int dos_create(std::string_view name, DosBuffering buffering = DosBuffering::until_close) {
  { std::ofstream(std::string(name), std::ios::binary | std::ios::trunc); }
  return dos_open(name, DosAccess::read_write, buffering, DosNameMatch::exact);
}

}  // namespace vornex
