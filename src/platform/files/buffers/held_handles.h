// Handles of the program's own files kept from a close to the next open of the same name.
// Invariant: a kept channel is one the program closed and has not opened again; it keeps
// its handle and its gathered writes, and it is found again only by the same name opened
// with the same access. At most 16 are kept; beyond that the least recently closed are
// written out and closed. A channel of a file open twice at once is never kept.
#pragma once

#include <string_view>

#include "platform/files/buffers/disk_channels.h"

namespace vornex {

// The handle of a channel kept for `name` opened with `access` (the name as the program
// gave it, the access as the caller numbers it), now open again; -1 if there is none.
int reopen_held(std::string_view name, int access);

// A close of a buffered handle: a channel that keeps is kept with its gathered writes;
// any other is written out and closed. False with errno set when its writes fell short, or
// those of a kept channel that had to be closed to make room, or the close itself failed.
bool close_buffered(Channel& channel);

}  // namespace vornex
