#include "platform/disk_channels.h"

#include <sys/resource.h>

#include <limits>

namespace vornex {

namespace {

std::vector<Channel> channels;
// Each handle's channel, by handle, or null: every file call looks its handle up, so the
// lookup does not scan.
std::vector<Channel*> channel_of_handle;

void index_channels() {
  std::fill(channel_of_handle.begin(), channel_of_handle.end(), nullptr);
  for (Channel& c : channels) {
    const auto fd = static_cast<std::size_t>(c.fd);
    if (fd >= channel_of_handle.size()) channel_of_handle.resize(fd + 1, nullptr);
    channel_of_handle[fd] = &c;
  }
}

}  // namespace

std::vector<Channel>& all_channels() {
  return channels;
}

void add_channel(Channel channel) {
  channels.push_back(std::move(channel));
  index_channels();
}

void remove_channel(std::size_t index) {
  channels.erase(channels.begin() + static_cast<std::ptrdiff_t>(index));
  index_channels();
}

std::size_t index_of(const Channel& channel) {
  return static_cast<std::size_t>(&channel - channels.data());
}

Channel* buffered_channel(int handle) {
  // Negative handles wrap to sizes past the index.
  if (static_cast<std::size_t>(handle) >= channel_of_handle.size()) return nullptr;
  return channel_of_handle[static_cast<std::size_t>(handle)];
}

bool is_buffered(int handle) {
  return buffered_channel(handle) != nullptr;
}

void buffered_seek(Channel& c, int64_t offset) {
  c.offset = offset;
}

int64_t buffered_size(const Channel& c) {
  return c.size();
}

dev_t buffered_device(const Channel& c) {
  return c.device;
}

ino_t buffered_inode(const Channel& c) {
  return c.inode;
}

int64_t round_up(int64_t offset, int64_t block) {
  return (offset + block - 1) / block * block;
}

int64_t file_size_limit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_FSIZE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<int64_t>::max();
  }
  return static_cast<int64_t>(r.rlim_cur);
}

}  // namespace vornex
