#include "platform/dos_files.h"

#include "platform/block_reservations.h"
#include "platform/disk_buffers.h"
#include "platform/job_control.h"
#include "platform/name_lookup.h"
#include "platform/planted_links.h"
#include "platform/run_locks.h"
#include "platform/signal_flags.h"
#include "platform/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace vornex {

namespace {

void (*blocking_hook)() = nullptr;

// Before a call that may block: what the display asked for. errno is kept.
void before_blocking() {
  if (blocking_hook == nullptr) return;
  const int saved_errno = errno;
  blocking_hook();
  errno = saved_errno;
}

int fail(int dos_code) {
  return dos_fail(dos_code);
}

int open_flags(DosAccess access) {
  switch (access) {
    case DosAccess::read_only:
      return O_RDONLY;
    case DosAccess::write_only:
      return O_WRONLY;
    case DosAccess::read_write:
      return O_RDWR;
  }
  return O_RDONLY;
}

// Descriptors open for reading on something other than an ordinary file (a FIFO, a
// device, a socket), whose reads may wait for as long as the other end likes: the wait is
// made where a break cuts it short.
std::vector<int> slow_handles;

bool is_slow(int fd) {
  return std::find(slow_handles.begin(), slow_handles.end(), fd) != slow_handles.end();
}

void forget_slow(int fd) {
  const auto found = std::find(slow_handles.begin(), slow_handles.end(), fd);
  if (found != slow_handles.end()) slow_handles.erase(found);
}

// A call cut short by a break: it fails as interrupted, and the break ends the run at the
// error it raises.
int cut_short() {
  errno = EINTR;
  return fail(dos_error_of_errno(EINTR));
}

// Waits until `fd` has bytes (or its end) to give: false when a break is asked for first.
// The signals stay blocked from the look at the flag until ppoll waits, so a break that
// comes in between still ends the wait. A frame timer that ends it draws the frame.
bool wait_readable(int fd) {
  const sigset_t handled = handled_signals();
  for (;;) {
    sigset_t outside;
    sigprocmask(SIG_BLOCK, &handled, &outside);
    if (break_requested) {
      sigprocmask(SIG_SETMASK, &outside, nullptr);
      return false;
    }
    pollfd wanted{fd, POLLIN, 0};
    const int ready = ppoll(&wanted, 1, nullptr, &outside);
    const int error = errno;
    sigprocmask(SIG_SETMASK, &outside, nullptr);
    // Any other failure is left for the read to report.
    if (ready > 0 || (ready < 0 && error != EINTR && error != EAGAIN)) return true;
    take_job_control_events();
    before_blocking();
  }
}

// Opens without waiting: a FIFO with no writer yet, or a device that waits for a line,
// opens at once, and the wait is made by its first read. Only a FIFO or a device opened
// for reading keeps O_NONBLOCK, for its reads, which wait in wait_readable.
int open_exactly(const std::string& path, DosAccess access) {
  int fd;
  for (;;) {
    before_blocking();
    fd = ::open(path.c_str(), open_flags(access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0 || errno != EINTR) break;
    if (break_requested) return cut_short();
  }
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  const bool slow = !S_ISREG(st.st_mode) && access == DosAccess::read_only;
  if (!slow) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (slow) {
    try {
      slow_handles.push_back(fd);
    } catch (...) {
      ::close(fd);
      throw;
    }
  }
  return fd;
}

// What open_trusted gives for a name that a planted link leads astray.
constexpr int planted = -2;

void close_opened(int fd) {
  forget_slow(fd);
  ::close(fd);
}

// Opens `path` as open_exactly does, unless a link on its way is another user's in a
// shared folder (platform/planted_links.h): then nothing is opened and the result is
// `planted`. The file opened must be the one the walk of its links found, so a link put
// under the name between the walk and the open is no way round it.
int open_trusted(const std::string& path, DosAccess access) {
  LinkWalk walk = walk_links(path);
  if (walk.planted) return planted;
  const int fd = open_exactly(path, access);
  if (fd < 0) return fd;
  // A file that appeared since the walk is walked to again. A path the walk cannot end
  // (a link of the system's own, such as /dev/stdin on a pipe) has nothing to compare.
  if (!walk.found) walk = walk_links(path);
  struct stat st {};
  if (walk.planted || (walk.found && (::fstat(fd, &st) != 0 || st.st_dev != walk.device ||
                                      st.st_ino != walk.inode))) {
    close_opened(fd);
    return planted;
  }
  return fd;
}

// A handle just opened: buffered when it may write; a read-only one first sees what the
// buffers hold for its file.
int take_handle(int fd, std::string_view name, DosAccess access, DosBuffering buffering) {
  if (access == DosAccess::read_only) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !release_file(st.st_dev, st.st_ino)) {
      const int error = errno;
      ::close(fd);
      return fail(dos_error_of_errno(error));
    }
    return fd;
  }
  const int handle =
      buffer_handle(fd, name, static_cast<int>(access), buffering == DosBuffering::kept);
  if (handle < 0) {
    const int error = errno;
    ::close(fd);
    return fail(dos_error_of_errno(error));
  }
  return handle;
}

}  // namespace

void set_before_blocking(void (*hook)()) {
  blocking_hook = hook;
}

int dos_open(std::string_view name, DosAccess access, DosBuffering buffering, DosNameMatch match) {
  // A kept handle's name was opened before, so it holds no NUL: its reopen needs no test.
  if (access != DosAccess::read_only && buffering == DosBuffering::kept) {
    const int kept = reopen_kept(name, static_cast<int>(access));
    if (kept >= 0) return kept;
  }
  if (holds_nul(name)) return fail(dos_file_not_found);
  const std::string exact(name);
  int fd = open_trusted(exact, access);
  if (fd >= 0) return take_handle(fd, name, access, buffering);
  if (fd == planted) return fail(dos_sharing_violation);
  if (errno != ENOENT || match == DosNameMatch::exact) return fail_on_name(errno, name);
  const auto resolved = resolve_ignoring_case(name, false);
  if (!resolved) return fail_on_name(ENOENT, name);
  fd = open_trusted(*resolved, access);
  if (fd == planted) return fail(dos_sharing_violation);
  if (fd < 0) return fail_on_name(errno, name);
  return take_handle(fd, name, access, buffering);
}

int dos_open_arrived(std::string_view name, DosAccess access, DosBuffering buffering) {
  if (holds_nul(name)) return fail(dos_file_not_found);
  int fd;
  do {
    before_blocking();
    fd = ::open(std::string(name).c_str(),
                open_flags(access) | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  // ELOOP: a link; ENXIO: a FIFO that nobody reads.
  if (fd < 0 && (errno == ELOOP || errno == ENXIO)) return fail(dos_sharing_violation);
  if (fd < 0) return fail_on_name(errno, name);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return fail(dos_sharing_violation);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return take_handle(fd, name, access, buffering);
}

int dos_reopen_kept(std::string_view name, DosAccess access) {
  return access == DosAccess::read_only ? -1 : reopen_kept(name, static_cast<int>(access));
}

int dos_create(std::string_view name, DosBuffering buffering) {
  if (holds_nul(name)) return fail(dos_file_not_found);
  int fd;
  do {
    before_blocking();
    fd = ::open(std::string(name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail_on_name(errno, name);
  return take_handle(fd, name, DosAccess::read_write, buffering);
}

int dos_create_new(std::string_view name, DosBuffering buffering) {
  if (holds_nul(name)) return fail(dos_file_not_found);
  int fd;
  do {
    fd = ::open(std::string(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EEXIST) return fail(dos_file_exists);
  if (fd < 0) return fail_on_name(errno, name);
  return take_handle(fd, name, DosAccess::read_write, buffering);
}

namespace {

// "Not this run's own": a link, something other than an ordinary file, or another file
// under an own file's name. Reported as a sharing violation, as DOS reported a file that
// another program had.
int not_own() {
  return fail(dos_sharing_violation);
}

bool same_identity(const struct stat& st, dev_t device, ino_t inode) {
  return st.st_dev == device && st.st_ino == inode;
}

// Whether `name` still names the own file `device`/`inode`, itself and not through a link;
// false with the failure recorded.
bool still_own(const std::string& name, dev_t device, ino_t inode) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) {
    fail_on_name(errno, name);
    return false;
  }
  if (!S_ISREG(st.st_mode) || !same_identity(st, device, inode)) {
    not_own();
    return false;
  }
  return true;
}

}  // namespace

namespace {

// One try at creating `name` as a file of the run's own, locked: the descriptor, or -1 with
// the failure noted. A run that deletes the file as left over in the moment between its
// create and its lock takes the lock first, or leaves the name naming another file: either
// way the file is not this run's, a "lock violation".
int create_own_once(const std::string& name) {
  int fd;
  do {
    before_blocking();
    // Never through a link, and never a file that is there already, whatever made it.
    fd = ::open(name.c_str(),
                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EEXIST) return not_own();
  if (fd < 0) return fail_on_name(errno, name);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !hold_own_file(fd, name, st.st_dev, st.st_ino)) {
    const int error = errno;
    ::close(fd);
    return fail(error == EWOULDBLOCK ? dos_lock_violation : dos_error_of_errno(error));
  }
  if (!still_own(name, st.st_dev, st.st_ino)) {
    forget_own_file(name);
    ::close(fd);
    return fail(dos_lock_violation);
  }
  return fd;
}

// After a create that found another run's file under `name`: with waits allowed, waits
// until that run lets it go (a file left over by a run that ended goes, as the indexer's
// start deletes it) and says the run may try again. False, with the failure noted, where
// the run may not wait, at a break, or where something stands under the name that no
// waiting takes away.
bool wait_for_name(const std::string& name) {
  if (!pause_for_another_run()) {
    if (errno == EINTR) cut_short();
    return false;
  }
  return dos_delete_left_over(name) || dos_last_error() == dos_file_not_found;
}

}  // namespace

int dos_create_own(std::string_view name, DosBuffering buffering) {
  if (holds_nul(name)) return fail(dos_file_not_found);
  const std::string exact(name);
  for (;;) {
    const int fd = create_own_once(exact);
    if (fd >= 0) return take_handle(fd, name, DosAccess::read_write, buffering);
    const int code = dos_last_error();
    if (code != dos_sharing_violation && code != dos_lock_violation) return -1;
    // Another run made the file since this one looked. Without waits the first failure
    // stands.
    if (!wait_for_name(exact)) {
      if (dos_last_error() == dos_file_not_found) fail(code);
      return -1;
    }
  }
}

int dos_open_own(std::string_view name, DosBuffering buffering) {
  dev_t device = 0;
  ino_t inode = 0;
  if (!own_file_identity(name, device, inode)) return fail(dos_file_not_found);
  const std::string exact(name);
  const int kept = reopen_kept(name, static_cast<int>(DosAccess::read_write));
  if (kept >= 0) {
    if (still_own(exact, device, inode)) return kept;
    const int code = dos_last_error();
    dos_close(kept);
    return fail(code);
  }
  // Read and write if the file's permissions allow it, else what they allow.
  constexpr DosAccess tried[] = {DosAccess::read_write, DosAccess::write_only,
                                 DosAccess::read_only};
  int fd = -1;
  DosAccess access = DosAccess::read_write;
  for (const DosAccess next : tried) {
    access = next;
    do {
      before_blocking();
      fd = ::open(exact.c_str(),
                  open_flags(access) | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EACCES) break;
  }
  // ELOOP: a link now stands under the name; ENXIO: a FIFO that nobody reads.
  if (fd < 0 && (errno == ELOOP || errno == ENXIO)) return not_own();
  if (fd < 0) return fail_on_name(errno, name);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !same_identity(st, device, inode)) {
    ::close(fd);
    return not_own();
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return take_handle(fd, name, access,
                     access == DosAccess::read_only ? DosBuffering::until_close : buffering);
}

bool dos_is_own(std::string_view name) {
  dev_t device = 0;
  ino_t inode = 0;
  return own_file_identity(name, device, inode);
}

bool dos_delete_own(std::string_view name) {
  dev_t device = 0;
  ino_t inode = 0;
  if (!own_file_identity(name, device, inode)) {
    fail(dos_file_not_found);
    return false;
  }
  const std::string exact(name);
  if (!still_own(exact, device, inode)) return false;
  if (!release_file(device, inode)) {
    fail(dos_error_of_errno(errno));
    return false;
  }
  if (::unlink(exact.c_str()) != 0) {
    fail_on_name(errno, name);
    return false;
  }
  if (!forget_own_file(name)) {
    fail(dos_error_of_errno(errno));
    return false;
  }
  return true;
}

namespace {

// Deletes what dos_delete_left_over found under `name`: an ordinary file or a link.
bool delete_found(const std::string& name, const struct stat& st) {
  if (S_ISREG(st.st_mode)) {
    if (!release_file(st.st_dev, st.st_ino)) {
      fail(dos_error_of_errno(errno));
      return false;
    }
  } else if (!S_ISLNK(st.st_mode)) {
    // A FIFO, a device, a socket or a folder under a work file's name is nobody's work
    // file, and no other run's end will take it away.
    say_waiting_cannot_help(name);
    not_own();
    return false;
  }
  // A link goes itself; what it points to is never touched.
  if (::unlink(name.c_str()) != 0) {
    fail_on_name(errno, name);
    return false;
  }
  return true;
}

}  // namespace

bool dos_delete_left_over(std::string_view name) {
  if (holds_nul(name)) {
    fail(dos_file_not_found);
    return false;
  }
  const std::string exact(name);
  struct stat st {};
  int claim = -1;  // the left-over file's lock, held while it goes
  for (;;) {
    if (::lstat(exact.c_str(), &st) != 0) {
      fail_on_name(errno, name);
      return false;
    }
    if (!S_ISREG(st.st_mode)) break;
    if ((st.st_mode & 0222) == 0) {
      fail(dos_access_denied);
      return false;
    }
    // A file that another run holds is that run's live work file: waited for under
    // --wait, and looked at again once free, else refused. One that is free is locked
    // while it goes, so that a run that has just made it, and not yet locked it, finds
    // it is not its own. One that cannot be opened to look is not this user's, and the
    // folder decides whether it may go.
    int fd = ::open(exact.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == EACCES) {
      fd = ::open(exact.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    if (fd < 0) break;
    struct stat opened {};
    const bool same = ::fstat(fd, &opened) == 0 && same_identity(opened, st.st_dev, st.st_ino);
    if (same && lock_left_over(fd)) {
      claim = fd;
      break;
    }
    const bool freed = same && wait_until_unlocked(fd);
    const int error = errno;
    ::close(fd);
    if (freed) continue;
    if (same && error == EINTR) {
      cut_short();
    } else if (same) {
      fail(dos_lock_violation);  // another run's work file
    } else {
      not_own();
    }
    return false;
  }
  const bool deleted = delete_found(exact, st);
  if (claim >= 0) ::close(claim);
  return deleted;
}

bool dos_close(int handle) {
  if (Channel* const channel = buffered_channel(handle)) {
    if (close_buffered(*channel)) return true;
    fail(dos_error_of_errno(errno));
    return false;
  }
  forget_slow(handle);
  // After EINTR the descriptor is released all the same on Linux: no retry.
  if (::close(handle) == 0 || errno == EINTR) return true;
  fail(dos_error_of_errno(errno));
  return false;
}

int64_t dos_read(int handle, std::span<uint8_t> destination) {
  if (destination.empty()) return 0;
  ssize_t count;
  if (Channel* const channel = buffered_channel(handle)) {
    count = buffered_read(*channel, destination.data(), destination.size());
  } else if (is_slow(handle)) {
    for (;;) {
      if (!wait_readable(handle)) return cut_short();
      count = ::read(handle, destination.data(), destination.size());
      // Another reader of the FIFO may have taken the bytes that were there.
      if (count >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
    }
  } else {
    for (;;) {
      before_blocking();
      count = ::read(handle, destination.data(), destination.size());
      if (count >= 0 || errno != EINTR) break;
      if (break_requested) return cut_short();
    }
  }
  if (count < 0) return fail(dos_error_of_errno(errno));
  return count;
}

int64_t dos_read_at(int handle, int64_t offset, std::span<uint8_t> destination) {
  // The handle is looked up once for both calls.
  Channel* const channel = buffered_channel(handle);
  if (channel == nullptr) return dos_seek(handle, offset) < 0 ? -1 : dos_read(handle, destination);
  buffered_seek(*channel, offset);
  if (destination.empty()) return 0;
  const ssize_t count = buffered_read(*channel, destination.data(), destination.size());
  if (count < 0) return fail(dos_error_of_errno(errno));
  return count;
}

namespace {

// A write that does not only continue its file's last gathered write; apart, so that the
// joined writes, most of the work files' writes, take no more than their own few steps.
[[gnu::noinline]] int64_t write_unjoined(int handle, Channel* channel,
                                         std::span<const uint8_t> source) {
  if (channel != nullptr) {
    const std::size_t taken = buffered_write(*channel, source.data(), source.size());
    // A short count tells why: a full disk, a quota or a size limit, or a device error.
    if (taken < source.size()) dos_fail(dos_error_of_errno(errno));
    return static_cast<int64_t>(taken);
  }
  std::size_t taken = 0;
  while (taken < source.size()) {
    before_blocking();
    const ssize_t count = ::write(handle, source.data() + taken, source.size() - taken);
    if (count > 0) {
      taken += static_cast<std::size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) {
      dos_fail(dos_disk_full);
      break;
    }
    dos_fail(dos_error_of_errno(errno));
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
    // Any other failure after part of the data went out still leaves a partial write.
    if (taken > 0) break;
    return -1;
  }
  return static_cast<int64_t>(taken);
}

}  // namespace

int64_t dos_write(int handle, std::span<const uint8_t> source) {
  Channel* const channel = buffered_channel(handle);
  if (channel != nullptr && joined_write(*channel, source.data(), source.size())) {
    return static_cast<int64_t>(source.size());
  }
  return write_unjoined(handle, channel, source);
}

int64_t dos_write_blocks(int handle, std::span<const uint8_t> source) {
  Channel* const channel = buffered_channel(handle);
  if (channel != nullptr && joined_block_write(*channel, source.data(), source.size())) {
    return static_cast<int64_t>(source.size());
  }
  return write_unjoined(handle, channel, source);
}

int64_t dos_write_at(int handle, int64_t offset, std::span<const uint8_t> source) {
  // The handle is looked up once for both calls.
  Channel* const channel = buffered_channel(handle);
  if (channel == nullptr) return dos_seek(handle, offset) < 0 ? -1 : dos_write(handle, source);
  buffered_seek(*channel, offset);
  if (joined_write(*channel, source.data(), source.size())) {
    return static_cast<int64_t>(source.size());
  }
  return write_unjoined(handle, channel, source);
}

uint8_t* dos_write_space(int handle, int64_t offset, std::size_t size) {
  Channel* const channel = buffered_channel(handle);
  if (channel == nullptr) return nullptr;
  buffered_seek(*channel, offset);
  return joined_space(*channel, size);
}

int64_t dos_seek(int handle, int64_t offset) {
  if (Channel* const channel = buffered_channel(handle)) {
    buffered_seek(*channel, offset);
    return offset;
  }
  const off_t result = ::lseek(handle, static_cast<off_t>(offset), SEEK_SET);
  if (result < 0) {
    if (errno == ESPIPE) return offset;
    return fail(dos_error_of_errno(errno));
  }
  return result;
}

bool dos_find_byte(int handle, int64_t from, std::size_t span, uint8_t byte, int64_t& found) {
  if (Channel* const channel = buffered_channel(handle)) {
    if (buffered_find(*channel, from, span, byte, found)) return true;
    fail(dos_error_of_errno(errno));
    return false;
  }
  found = -1;
  if (dos_seek(handle, from) < 0) return false;
  std::vector<uint8_t> bytes(span);
  const int64_t count = dos_read(handle, bytes);
  if (count < 0) return false;
  const void* const mark = std::memchr(bytes.data(), byte, static_cast<std::size_t>(count));
  if (mark != nullptr) found = from + (static_cast<const uint8_t*>(mark) - bytes.data());
  return true;
}

int64_t dos_seek_end(int handle) {
  if (Channel* const channel = buffered_channel(handle)) {
    const int64_t size = buffered_size(*channel);
    buffered_seek(*channel, size);
    return size;
  }
  const off_t result = ::lseek(handle, 0, SEEK_END);
  if (result < 0) {
    if (errno == ESPIPE) return 0;
    return fail(dos_error_of_errno(errno));
  }
  return result;
}

int dos_device_information(int handle) {
  if (is_buffered(handle)) return 0;  // only ordinary files are buffered
  struct stat st {};
  if (::fstat(handle, &st) != 0) return fail(dos_error_of_errno(errno));
  const bool device = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  return device ? device_info_character_device : 0;
}

void dos_write_behind(int handle) {
  if (Channel* const channel = buffered_channel(handle)) buffered_write_behind(*channel);
}

void dos_expect_copy_of(int handle) {
  struct stat st {};
  if (::fstat(handle, &st) == 0 && S_ISREG(st.st_mode)) expect_writes(st.st_size);
}

bool dos_file_identity(int handle, dev_t& device, ino_t& inode) {
  if (const Channel* const channel = buffered_channel(handle)) {
    device = buffered_device(*channel);
    inode = buffered_inode(*channel);
    return true;
  }
  struct stat st {};
  if (::fstat(handle, &st) != 0) return false;
  device = st.st_dev;
  inode = st.st_ino;
  return true;
}

bool dos_same_file(int handle, std::string_view name) {
  if (holds_nul(name)) return false;
  struct stat open_file {};
  struct stat named {};
  return ::fstat(handle, &open_file) == 0 && ::stat(std::string(name).c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

bool dos_is_standard_output_file(int handle) {
  struct stat out {};
  if (::fstat(STDOUT_FILENO, &out) != 0 || !S_ISREG(out.st_mode)) return false;
  dev_t device = 0;
  ino_t inode = 0;
  return dos_file_identity(handle, device, inode) && device == out.st_dev && inode == out.st_ino;
}

bool dos_delete(std::string_view name, DosNameMatch match) {
  if (holds_nul(name)) {
    fail(dos_file_not_found);
    return false;
  }
  std::string path(name);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT || match == DosNameMatch::exact) {
      fail_on_name(errno, name);
      return false;
    }
    const auto resolved = resolve_ignoring_case(name, false);
    if (!resolved || ::lstat(resolved->c_str(), &st) != 0) {
      fail_on_name(ENOENT, name);
      return false;
    }
    path = *resolved;
  }
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)) {
    fail(dos_access_denied);
    return false;
  }
  if (!release_file(st.st_dev, st.st_ino)) {
    fail(dos_error_of_errno(errno));
    return false;
  }
  if (::unlink(path.c_str()) != 0) {
    fail_on_name(errno, name);
    return false;
  }
  return true;
}

bool dos_release_buffers() {
  if (release_all()) return true;
  fail(dos_error_of_errno(errno));
  return false;
}

}  // namespace vornex
