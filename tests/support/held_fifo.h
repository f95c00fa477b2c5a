// A FIFO that the test holds open for writing with some bytes written into it: a reader
// takes those bytes and then waits for more until the test closes it. A run that reads
// its bank from one is still indexing when the test ends it, however fast the run is.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace vornex {

class HeldFifo {
 public:
  // Makes the FIFO at `path` and writes `first_bytes` into it (within what a pipe holds
  // unread, 64 KiB); a failure is thrown, which fails the test.
  HeldFifo(const std::filesystem::path& path, std::string_view first_bytes);
  ~HeldFifo() { close(); }
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;

  // Writes more bytes, as fast as the reader takes them (it must be reading: a failure, or
  // ten seconds in which the reader takes nothing, is thrown).
  void write(std::string_view bytes);
  // The bytes written that the reader has not taken yet.
  std::size_t unread() const;
  // Closes the writing end: the reader then meets the end of the bytes.
  void close();

 private:
  int writer_ = -1;
};

}  // namespace vornex
