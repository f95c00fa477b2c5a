#include "platform/files/buffers/byte_block.h"

#include <algorithm>

namespace vornex {

void ByteBlock::grow(std::size_t count) {
  const std::size_t wanted = std::max({size_ + count, 2 * capacity_, std::size_t{4096}});
  // Left unset on purpose: every byte up to size_ is written before it is read.
  std::unique_ptr<uint8_t[]> bigger(new uint8_t[wanted]);
  if (size_ != 0) std::memcpy(bigger.get(), bytes_.get(), size_);
  bytes_ = std::move(bigger);
  capacity_ = wanted;
}

}  // namespace vornex
