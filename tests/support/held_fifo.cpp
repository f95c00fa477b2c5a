#include "support/held_fifo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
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
  if (::write(writer_, first_bytes.data(), first_bytes.size()) !=
      static_cast<ssize_t>(first_bytes.size())) {
    close();
    fail("write " + path.string());
  }
}

void HeldFifo::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (writer_ < 0) throw std::logic_error("the FIFO is closed");
    const ssize_t n = ::write(writer_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd room{writer_, POLLOUT, 0};
      const int ready = poll(&room, 1, 10'000);
      if (ready == 0) throw std::runtime_error("the FIFO's reader took nothing for 10 s");
      if (ready < 0 && errno != EINTR) fail("poll");
    } else if (n < 0 && errno != EINTR) {
      fail("write");
    }
  }
}

std::size_t HeldFifo::unread() const {
  int queued = 0;
  if (writer_ < 0 || ioctl(writer_, FIONREAD, &queued) != 0) return 0;
  return static_cast<std::size_t>(queued);
}

void HeldFifo::close() {
  if (writer_ >= 0) ::close(writer_);
  writer_ = -1;
}

}  // namespace vornex
