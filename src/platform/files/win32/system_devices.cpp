#include "platform/files/system_devices.h"

#include "platform/files/win32/reserved_device_names.h"

namespace vornex {

bool names_system_device(std::string_view name) {
  return names_windows_device(name);
}

}  // namespace vornex
