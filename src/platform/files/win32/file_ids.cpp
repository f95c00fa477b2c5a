#include "platform/files/win32/file_ids.h"

#include <cstddef>

namespace vornex {

namespace {

// The eight bytes from `from`, least significant first.
uint64_t little_endian(const std::array<uint8_t, 16>& bytes, std::size_t from) {
  uint64_t value = 0;
  for (std::size_t i = 8; i-- > 0;) value = value << 8 | bytes[from + i];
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

}  // namespace vornex
