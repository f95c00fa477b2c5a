// The system's own device names, which it takes for devices in every folder: on Windows
// CON, NUL.txt, COM5 and the like (platform/files/win32/reserved_device_names.h); none on
// POSIX, where a device is known by its file. The file service refuses them as devices,
// before anything is opened, so that no run reads a bank from a device or writes its
// papers into one.
#pragma once

#include <string_view>

namespace vornex {

// Whether the system would open `name` as one of its own devices whatever folder it is in.
bool names_system_device(std::string_view name);

}  // namespace vornex
