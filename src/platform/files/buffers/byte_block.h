// The bytes a channel has gathered. Unlike a vector, growing leaves the new bytes unset, so
// a write made in place (a record padded straight into the block) fills them once, and an
// append is one copy with no per-call insert machinery.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace vornex {

class ByteBlock {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  void clear() { size_ = 0; }
  // Keeps only the first `size` bytes.
  void shrink_to(std::size_t size) {
    if (size < size_) size_ = size;
  }
  // `count` more bytes at the end, unset until the caller fills them; returns where they
  // begin.
  uint8_t* extend(std::size_t count) {
    if (capacity_ - size_ < count) grow(count);
    uint8_t* const at = bytes_.get() + size_;
    size_ += count;
    return at;
  }
  void append(const uint8_t* data, std::size_t count) {
    if (count != 0) std::memcpy(extend(count), data, count);
  }

 private:
  // Room for `count` more bytes at least: the capacity doubles, as a vector's does.
  void grow(std::size_t count);

  std::unique_ptr<uint8_t[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vornex
