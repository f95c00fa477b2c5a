// How a DOS-style handle is opened: its access, and whether its writes are gathered in the
// disk buffers until its close or kept with the handle from one open to the next.
#pragma once

#include <cstdint>

namespace vornex {

enum class DosAccess : uint8_t { read_only, write_only, read_write };

// Writes to an ordinary file opened for writing are gathered in the disk buffers
// (platform/files/buffers/disk_buffers.h) and written out at the latest when it is closed, or, for
// the files that are this run's alone (the work files and the output file), kept with the handle
// until the next open of the same name, a deletion or dos_release_buffers. Gathered writes that the
// disk refuses show at a later call, as dos_disk_full.
enum class DosBuffering : uint8_t { until_close, held_over };

}  // namespace vornex
