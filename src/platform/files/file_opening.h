// A file opened for the DOS-style calls, and the handle made of it. Nothing waits where a
// break cannot end it: a file is opened without waiting (a FIFO with no writer yet, or a
// device that waits for a line, opens at once), and only a FIFO or a device opened for
// reading keeps O_NONBLOCK, for its reads (platform/files/slow_reads.h). A name that reaches its
// file through a link another user planted in a shared folder opens nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/dos_access.h"

namespace vornex {

// The open(2) access flags of `access`.
int open_flags(DosAccess access);
// Clears O_NONBLOCK of a descriptor opened with it, which is not slow.
void make_blocking(int fd);

// What open_trusted gives for a name that a planted link leads astray.
inline constexpr int planted = -2;
// Opens `path` with `access` without waiting, unless a link on its way is another user's in
// a shared folder (platform/files/planted_links.h): then nothing is opened and the result is
// `planted`. A directory is refused with EISDIR. A break during the open ends it as cut
// short. The descriptor, or -1 with errno set.
int open_trusted(const std::string& path, DosAccess access);

// A handle just opened as `name`: buffered when it may write; a read-only one first sees
// what the buffers hold for its file. The handle, or -1 with the failure recorded and
// `fd` closed.
int take_handle(int fd, std::string_view name, DosAccess access, DosBuffering buffering);

}  // namespace vornex
