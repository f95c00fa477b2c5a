#include "platform/files/slow_reads.h"

#include <algorithm>
#include <vector>

#include "platform/files/file_calls.h"

namespace vornex {

namespace {

// Few handles are ever slow at once (a FIFO or a device as the bank), so a list will do.
std::vector<int> slow_handles;

}  // namespace

void note_slow(int fd) {
  try {
    slow_handles.push_back(fd);
  } catch (...) {
    close_handle(fd);
    throw;
  }
}

void forget_slow(int fd) {
  const auto found = std::find(slow_handles.begin(), slow_handles.end(), fd);
  if (found != slow_handles.end()) slow_handles.erase(found);
}

bool is_slow(int fd) {
  return std::find(slow_handles.begin(), slow_handles.end(), fd) != slow_handles.end();
}

}  // namespace vornex
