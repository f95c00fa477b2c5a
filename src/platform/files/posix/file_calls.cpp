#include "platform/files/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/blocking_calls.h"
#include "platform/files/file_opening.h"
#include "platform/files/posix/faulted_calls.h"
#include "platform/files/posix/open_retrying.h"
#include "platform/files/posix/stat_identity.h"

namespace vornex {

namespace {

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::ordinary;
  if (S_ISDIR(mode)) return FileKind::folder;
  if (S_ISLNK(mode)) return FileKind::link;
  if (S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode)) return FileKind::device;
  return FileKind::other;
}

FileLook look_of_stat(const struct stat& st) {
  FileLook look;
  look.kind = kind_of(st.st_mode);
  look.identity = identity_of_stat(st);
  look.read_only = (st.st_mode & 0222) == 0;
  look.size = static_cast<int64_t>(st.st_size);
  look.owner = static_cast<uint64_t>(st.st_uid);
  return look;
}

// Never through a link, and without waiting for a FIFO's other end.
constexpr int itself = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

}  // namespace

bool look_at_handle(int fd, FileLook& look) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  look = look_of_stat(st);
  return true;
}

bool look_at_name(const std::string& name, FileLook& look) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) return false;
  look = look_of_stat(st);
  return true;
}

bool handle_identity(int fd, FileIdentity& identity) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  identity = identity_of_stat(st);
  return true;
}

bool identity_of_name(const std::string& name, FileIdentity& identity) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return false;
  identity = identity_of_stat(st);
  return true;
}

bool owned_by_user(int fd, const FileLook& look) {
  static_cast<void>(fd);
  return look.owner == static_cast<uint64_t>(::geteuid());
}

int64_t read_some(int fd, uint8_t* data, std::size_t size) {
  return call_retrying(OnBreak::ends_the_call, [&] { return ::read(fd, data, size); });
}

int64_t write_some(int fd, const uint8_t* data, std::size_t size) {
  return call_retrying(OnBreak::retried, [&]() -> int64_t {
    const int fault = fault_at(FaultCall::write, fd);
    return fault == 0 ? ::write(fd, data, size) : faulted_write(fault);
  });
}

int64_t seek_handle(int fd, int64_t offset) {
  const off_t result = ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
  if (result < 0 && errno == ESPIPE) return offset;
  return result;
}

int64_t seek_handle_end(int fd) {
  const off_t result = ::lseek(fd, 0, SEEK_END);
  if (result < 0 && errno == ESPIPE) return 0;
  return result;
}

bool close_handle(int fd) {
  const int fault = fault_at(FaultCall::close, fd);
  const int result = ::close(fd);
  // After EINTR the descriptor is released all the same on Linux: no retry.
  return (fault == 0 ? result : faulted_call(fault)) == 0 || errno == EINTR;
}

int create_new_file(const std::string& name, NewFile kind) {
  if (kind == NewFile::plain) {
    return open_retrying(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                         OnBreak::retried);
  }
  const int fd = open_retrying(name.c_str(), O_RDWR | O_CREAT | O_EXCL | itself, OnBreak::retried);
  if (fd >= 0) make_blocking(fd);
  return fd;
}

int open_itself(const std::string& name, DosAccess access, FileLook& look) {
  const int fd = open_retrying(name.c_str(), open_flags(access) | itself, OnBreak::retried);
  // ELOOP: a link; ENXIO: a FIFO that nobody reads.
  if (fd < 0 && (errno == ELOOP || errno == ENXIO)) return not_itself;
  if (fd < 0) return -1;
  if (!look_at_handle(fd, look)) {
    ::close(fd);
    return not_itself;
  }
  return fd;
}

// POSIX deletes by name: the look is all the hold has, until lockable opens the file.
bool hold_to_delete(const std::string& name, bool with_read, DeletionHold& hold) {
  static_cast<void>(with_read);
  return look_at_name(name, hold.look);
}

// Opened for reading and writing, else reading, which a lock needs; one that cannot be
// opened to look is not this user's, and the folder decides whether it may go.
int lockable(const std::string& name, DeletionHold& hold) {
  int fd = open_retrying(name.c_str(), O_RDWR | itself, OnBreak::retried);
  if (fd < 0 && errno == EACCES)
    fd = open_retrying(name.c_str(), O_RDONLY | itself, OnBreak::retried);
  if (fd < 0) return -1;
  hold.fd = fd;
  FileIdentity opened;
  if (!handle_identity(fd, opened) || opened != hold.look.identity) return not_itself;
  return fd;
}

bool delete_held(const std::string& name, DeletionHold& hold) {
  static_cast<void>(hold);
  return ::unlink(name.c_str()) == 0;
}

}  // namespace vornex
