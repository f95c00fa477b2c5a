#include "platform/files/buffers/disk_calls.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/files/posix/faulted_calls.h"
#include "platform/files/posix/stat_identity.h"

namespace vornex {

bool file_facts(int fd, FileFacts& facts) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  facts.identity = identity_of_stat(st);
  facts.ordinary = S_ISREG(st.st_mode);
  facts.size = st.st_size;
  facts.block = st.st_blksize > 0 ? st.st_blksize : 4096;
  facts.whole = st.st_blocks * 512 >= st.st_size;
  return true;
}

int64_t file_size_limit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_FSIZE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<int64_t>::max();
  }
  return static_cast<int64_t>(r.rlim_cur);
}

int64_t read_at(int fd, uint8_t* data, std::size_t size, int64_t offset) {
  ssize_t n;
  do {
    n = ::pread(fd, data, size, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n;
}

int64_t write_at(int fd, const uint8_t* data, std::size_t size, int64_t offset) {
  if (const int fault = fault_at(FaultCall::write, fd)) return faulted_write(fault);
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}

bool close_file(int fd) {
  const int fault = fault_at(FaultCall::close, fd);
  const int result = ::close(fd);
  return (fault == 0 ? result : faulted_call(fault)) == 0;
}

void give_back_blocks_past(int fd, int64_t size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size != size) return;
  int result;
  do {
    result = ::ftruncate(fd, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
}

void start_writeback(int fd, int64_t from, int64_t length) {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE);
#else
  static_cast<void>(fd);
  static_cast<void>(from);
  static_cast<void>(length);
#endif
}

int64_t size_now(int fd) {
  return ::lseek(fd, 0, SEEK_END);
}

}  // namespace vornex
