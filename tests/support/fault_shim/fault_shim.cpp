// A fault injector for whole runs of the program, loaded with LD_PRELOAD: one chosen call
// on one chosen kind of file fails with a chosen errno, as a failing disk or a network
// file system would make it fail. Set in the program's environment:
//
//   VORNEX_FAULT_CALL   close, write (write and pwrite), fsync (fsync and fdatasync),
//                       fallocate (as a file system that cannot reserve blocks), or
//                       new: the NTH allocation by operator new and every one after it
//                       fail (std::bad_alloc), as when memory runs out
//   VORNEX_FAULT_FILE   the calls counted are those on files whose path ends with this
//                       text; empty: every ordinary file (for close and write, only those
//                       open for writing) and, for fsync, every folder too
//   VORNEX_FAULT_NTH    the counted call that fails, from 1; 0 or unset: none fails
//   VORNEX_FAULT_ERRNO  the errno it fails with (EIO when unset)
//   VORNEX_FAULT_LOG    a file to which every counted call adds "<call> <path>", and the
//                       failed one " failed" after it
//
// A failing close still closes the descriptor, as Linux does when close reports an error.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

enum class Call { close, write, fsync, fallocate };

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using close_fn = int (*)(int);
using write_fn = ssize_t (*)(int, const void*, size_t);
using pwrite_fn = ssize_t (*)(int, const void*, size_t, off_t);
using fsync_fn = int (*)(int);
using fallocate_fn = int (*)(int, int, off_t, off_t);

long counted = 0;

const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

bool chosen_call(Call call) {
  const char* name = setting("VORNEX_FAULT_CALL");
  switch (call) {
    case Call::close:
      return std::strcmp(name, "close") == 0;
    case Call::write:
      return std::strcmp(name, "write") == 0;
    case Call::fsync:
      return std::strcmp(name, "fsync") == 0;
    case Call::fallocate:
      return std::strcmp(name, "fallocate") == 0;
  }
  return false;
}

// The path of `fd` into `path`; false when it is no file of the kind counted.
bool counted_file(Call call, int fd, char (&path)[4096]) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const bool folder = S_ISDIR(st.st_mode);
  if (!S_ISREG(st.st_mode) && !(folder && call == Call::fsync)) return false;
  if (call != Call::fsync && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n < 0) return false;
  path[n] = '\0';
  const char* ending = setting("VORNEX_FAULT_FILE");
  const std::size_t size = std::strlen(path), ending_size = std::strlen(ending);
  if (ending_size == 0) return true;
  return size >= ending_size && std::strcmp(path + size - ending_size, ending) == 0;
}

void log_line(const char* call, const char* path, bool failed) {
  const char* log = setting("VORNEX_FAULT_LOG");
  if (*log == '\0') return;
  static const write_fn real_write = real<write_fn>("write");
  static const close_fn real_close = real<close_fn>("close");
  const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[4200];
  const int n = std::snprintf(line, sizeof line, "%s %s%s\n", call, path, failed ? " failed" : "");
  if (n > 0) real_write(fd, line, static_cast<size_t>(n));
  real_close(fd);
}

// Whether this call on `fd` is the one to fail; logs every counted call.
bool fails_now(Call call, const char* name, int fd) {
  if (!chosen_call(call)) return false;
  const int saved = errno;
  char path[4096];
  const bool count = counted_file(call, fd, path);
  errno = saved;
  if (!count) return false;
  const bool failing = ++counted == std::atol(setting("VORNEX_FAULT_NTH"));
  log_line(name, path, failing);
  errno = saved;
  return failing;
}

int fault_errno() {
  const int n = std::atoi(setting("VORNEX_FAULT_ERRNO"));
  return n > 0 ? n : EIO;
}

}  // namespace

extern "C" {

int close(int fd) {
  static const close_fn real_close = real<close_fn>("close");
  const bool failing = fails_now(Call::close, "close", fd);
  const int result = real_close(fd);
  if (!failing) return result;
  errno = fault_errno();
  return -1;
}

ssize_t write(int fd, const void* data, size_t size) {
  static const write_fn real_write = real<write_fn>("write");
  if (fails_now(Call::write, "write", fd)) {
    errno = fault_errno();
    return -1;
  }
  return real_write(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  static const pwrite_fn real_pwrite = real<pwrite_fn>("pwrite");
  if (fails_now(Call::write, "write", fd)) {
    errno = fault_errno();
    return -1;
  }
  return real_pwrite(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
  return pwrite(fd, data, size, offset);
}

int fsync(int fd) {
  static const fsync_fn real_fsync = real<fsync_fn>("fsync");
  if (fails_now(Call::fsync, "fsync", fd)) {
    errno = fault_errno();
    return -1;
  }
  return real_fsync(fd);
}

int fdatasync(int fd) {
  static const fsync_fn real_fdatasync = real<fsync_fn>("fdatasync");
  if (fails_now(Call::fsync, "fsync", fd)) {
    errno = fault_errno();
    return -1;
  }
  return real_fdatasync(fd);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
  static const fallocate_fn real_fallocate = real<fallocate_fn>("fallocate");
  if (fails_now(Call::fallocate, "fallocate", fd)) {
    errno = fault_errno();
    return -1;
  }
  return real_fallocate(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off_t offset, off_t length) {
  return fallocate(fd, mode, offset, length);
}

}  // extern "C"

namespace {

long allocations = 0;

void* allocate(std::size_t size) {
  static const bool failing = std::strcmp(setting("VORNEX_FAULT_CALL"), "new") == 0;
  static const long first_failing = std::atol(setting("VORNEX_FAULT_NTH"));
  if (failing && first_failing > 0 && ++allocations >= first_failing) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  void* p = allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) {
  void* p = allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
