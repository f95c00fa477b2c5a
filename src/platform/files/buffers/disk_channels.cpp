#include "platform/files/buffers/disk_channels.h"

namespace vornex {

namespace {

DiskBuffers buffers;

void index_channels() {
  std::fill(buffers.by_handle.begin(), buffers.by_handle.end(), nullptr);
  for (Channel& c : buffers.channels) {
    const auto fd = static_cast<std::size_t>(c.disk.fd);
    if (fd >= buffers.by_handle.size()) buffers.by_handle.resize(fd + 1, nullptr);
    buffers.by_handle[fd] = &c;
  }
}

}  // namespace

void Channel::write_straight_through() {
  gathered.gather_at_most(0);
  copy.stop();
  reservation.stop();
  handle.keep = false;
}

void Channel::write_behind() {
  if (behind.on()) return;
  behind.start(disk);
  gathered.gather_at_most(static_cast<std::size_t>(disk.block));
  reservation.stop();
}

DiskBuffers& disk_buffers() {
  return buffers;
}

void add_channel(Channel channel) {
  buffers.channels.push_back(std::move(channel));
  index_channels();
}

void remove_channel(std::size_t index) {
  buffers.channels.erase(buffers.channels.begin() + static_cast<std::ptrdiff_t>(index));
  index_channels();
}

std::size_t index_of(const Channel& channel) {
  return static_cast<std::size_t>(&channel - buffers.channels.data());
}

Channel* buffered_channel(int handle) {
  // Negative handles wrap to sizes past the index.
  if (static_cast<std::size_t>(handle) >= buffers.by_handle.size()) return nullptr;
  return buffers.by_handle[static_cast<std::size_t>(handle)];
}

bool is_buffered(int handle) {
  return buffered_channel(handle) != nullptr;
}

}  // namespace vornex
