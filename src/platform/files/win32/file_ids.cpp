#include "platform/files/win32/file_ids.h"

#include <cstddef>

namespace vornex {

namespace {

// Win32 error codes (winerror.h), by value: what a file system answers to a query it does
// not have (STATUS_INVALID_INFO_CLASS, STATUS_NOT_SUPPORTED, STATUS_NOT_IMPLEMENTED,
// STATUS_INVALID_DEVICE_REQUEST as Win32 tells them).
constexpr uint32_t error_invalid_function = 1;
constexpr uint32_t error_not_supported = 50;
constexpr uint32_t error_invalid_parameter = 87;
constexpr uint32_t error_call_not_implemented = 120;
constexpr uint32_t error_invalid_level = 124;

uint64_t little_endian(const std::array<uint8_t, 16>& bytes, int from) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | bytes[static_cast<std::size_t>(from + i)];
  return value;
}

}  // namespace

FileIdentity identity_of_file_id(uint64_t volume_serial, const std::array<uint8_t, 16>& file_id) {
  return FileIdentity{volume_serial, little_endian(file_id, 0), little_endian(file_id, 8)};
}

FileIdentity identity_of_file_index(uint32_t volume_serial, uint32_t index_high,
                                    uint32_t index_low) {
  return FileIdentity{volume_serial, static_cast<uint64_t>(index_high) << 32 | index_low, 0};
}

bool file_id_refused(uint32_t win32_code) {
  switch (win32_code) {
    case error_invalid_function:
    case error_not_supported:
    case error_invalid_parameter:
    case error_call_not_implemented:
    case error_invalid_level:
      return true;
    default:
      return false;
  }
}

}  // namespace vornex
