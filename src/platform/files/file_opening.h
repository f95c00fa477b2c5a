// A file opened for the DOS-style calls, and the handle made of it. Nothing waits where a
// break cannot end it: a file is opened without waiting (a FIFO with no writer yet, or a
// device that waits for a line, opens at once on POSIX, with O_NONBLOCK; no open waits on
// Windows), and a FIFO, a device or a pipe opened for reading is noted as slow, so that its
// reads wait where a break ends them (platform/files/slow_reads.h). A name that reaches its
// file through a link another user planted in a shared folder opens nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/dos_access.h"

namespace vornex {

// The system's access flags of `access`: open(2)'s O_RDONLY, O_WRONLY or O_RDWR on POSIX,
// CreateFile's desired access on Windows.
int open_flags(DosAccess access);
// Makes the reads and writes of a descriptor opened without waiting, which is not slow,
// wait as usual: clears its O_NONBLOCK on POSIX; nothing on Windows, whose handles never
// had it.
void make_blocking(int fd);

// What open_trusted gives for a name that a planted link leads astray.
inline constexpr int planted = -2;
// Opens `path` with `access` without waiting, unless a link on its way is another user's in
// a shared folder (platform/files/planted_links.h): then nothing is opened and the result is
// `planted`. A directory is refused: with EISDIR on POSIX; on Windows the open fails, as
// one without backup semantics does on a folder. A break during the open ends it as cut
// short. The descriptor, or -1 with errno set.
int open_trusted(const std::string& path, DosAccess access);

// A handle just opened as `name`: buffered when it may write; a read-only one first sees
// what the buffers hold for its file. The handle, or -1 with the failure recorded and
// `fd` closed.
int take_handle(int fd, std::string_view name, DosAccess access, DosBuffering buffering);

}  // namespace vornex
