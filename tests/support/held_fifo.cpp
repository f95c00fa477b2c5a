#include "support/held_fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vornex {

namespace {

// Thrown out of the test body, which ends the test with the failure.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

HeldFifo::HeldFifo(const std::filesystem::path& path, std::string_view first_bytes) {
  if (first_bytes.size() >= 65536) throw std::invalid_argument("more than a pipe holds unread");
  if (mkfifo(path.c_str(), 0600) != 0) fail("mkfifo " + path.string());
  // Read and write, so that opening it waits for no reader.
  writer_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (writer_ < 0) fail("open " + path.string());
  if (write(writer_, first_bytes.data(), first_bytes.size()) !=
      static_cast<ssize_t>(first_bytes.size())) {
    close();
    fail("write " + path.string());
  }
}

void HeldFifo::close() {
  if (writer_ >= 0) ::close(writer_);
  writer_ = -1;
}

}  // namespace vornex
