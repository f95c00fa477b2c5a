#include "platform/files/system_devices.h"

namespace vornex {

// POSIX has no device names of its own: /dev/null is a file, told a device by what it is.
bool names_system_device(std::string_view name) {
  static_cast<void>(name);
  return false;
}

}  // namespace vornex
