// A fault injector for whole runs of the program, loaded with LD_PRELOAD: one chosen call
// on one chosen kind of file fails with a chosen errno, as a failing disk or a network
// file system would make it fail. Set in the program's environment:
//
//   VORNEX_FAULT_CALL   close, write (write and pwrite), read (pread, as the disk
//                       buffers read their files), fsync (fsync and fdatasync),
//                       fallocate (as a file system that cannot reserve blocks),
//                       new: the NTH allocation by operator new and every one after it
//                       fail (std::bad_alloc), as when memory runs out; flock: every
//                       flock from the NTH on fails, as on a file system without flock;
//                       locks: every flock and every fcntl lock call from the NTH on
//                       fail, as on a file system without any locks; or clock: the NTH
//                       read of the time of day (clock_gettime of CLOCK_REALTIME) is
//                       where VORNEX_FAULT_ACTION happens
//   VORNEX_FAULT_FILE   the calls counted are those on files whose path ends with this
//                       text; empty: every ordinary file (for close and write, only those
//                       open for writing) and, for fsync, every folder too
//   VORNEX_FAULT_NTH    the counted call that fails, from 1; 0 or unset: none fails
//   VORNEX_FAULT_ERRNO  the errno it fails with (EIO when unset)
//   VORNEX_FAULT_LOG    a file to which every counted call adds "<call> <path>", and the
//                       failed one " failed" after it
//   VORNEX_FAULT_ACTION what happens at the NTH counted call instead of a failure:
//                       kill: the program is killed with SIGKILL right there, as by a
//                       power cut; extend: VORNEX_FAULT_EXTEND_BY bytes of '#' are added
//                       to the end of the file VORNEX_FAULT_EXTEND through a handle of
//                       the shim's own, as another program would, and the file's size
//                       after it is logged as "extended <size>"; cut: the file
//                       VORNEX_FAULT_EXTEND is cut to its first VORNEX_FAULT_CUT_TO bytes,
//                       as another program emptying or shortening it would, and "cut
//                       <size>" is logged; replace: the file VORNEX_PLANT_FILE is removed
//                       and a hard link to VORNEX_PLANT_TARGET takes its name, as
//                       "replace" below does but at this moment; then the call goes on;
//                       zero (for write): the NTH counted write and every one after it
//                       write nothing and return 0, as a disk with no room left may
//
// A failing close still closes the descriptor, as Linux does when close reports an error.
//
//   VORNEX_FAULT_LOCK_CONFLICT  an fcntl lock refused because another holds it fails with
//                       this errno instead of EAGAIN, as POSIX lets a system report it
//                       (EACCES); independent of VORNEX_FAULT_CALL
//
// Another program's doing, at the moment the run creates or reopens a file:
//
//   VORNEX_PLANT_FILE    the file's own name (the last part of the path the program opens)
//   VORNEX_PLANT_KIND    what is put under that name just before the program's open that
//                        creates it (O_CREAT): "symlink" (to VORNEX_PLANT_TARGET), "hardlink"
//                        (a second name of VORNEX_PLANT_TARGET) or "fifo"; or, just before
//                        its first open of that name without O_CREAT, "replace": the file is
//                        removed and a hard link to VORNEX_PLANT_TARGET takes its name
//   VORNEX_PLANT_TARGET  the other file
//
// The calls are replaced by their names in the C library. A 32-bit program built with
// 64-bit file offsets calls pwrite64, fallocate64 and open64 where a 64-bit one calls
// pwrite, fallocate and open (and with 64-bit times __fcntl_time64 for fcntl), so the shim
// replaces both, each with its own types: it is built with the C library's own types,
// whatever the program is built with.
#undef _TIME_BITS
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <sys/file.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

enum class Call { close, write, read, fsync, fallocate, flock, fcntl_lock };

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using close_fn = int (*)(int);
using write_fn = ssize_t (*)(int, const void*, size_t);
using pwrite_fn = ssize_t (*)(int, const void*, size_t, off_t);
using pwrite64_fn = ssize_t (*)(int, const void*, size_t, off64_t);
using pread_fn = ssize_t (*)(int, void*, size_t, off_t);
using pread64_fn = ssize_t (*)(int, void*, size_t, off64_t);
using fsync_fn = int (*)(int);
using fallocate_fn = int (*)(int, int, off_t, off_t);
using fallocate64_fn = int (*)(int, int, off64_t, off64_t);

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
    case Call::read:
      return std::strcmp(name, "read") == 0;
    case Call::fsync:
      return std::strcmp(name, "fsync") == 0;
    case Call::fallocate:
      return std::strcmp(name, "fallocate") == 0;
    case Call::flock:
      return std::strcmp(name, "flock") == 0 || std::strcmp(name, "locks") == 0;
    case Call::fcntl_lock:
      return std::strcmp(name, "locks") == 0;
  }
  return false;
}

// The path of `fd` into `path`; false when it is no file of the kind counted.
bool counted_file(Call call, int fd, char (&path)[4096]) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const bool folder = S_ISDIR(st.st_mode);
  if (!S_ISREG(st.st_mode) && !(folder && call == Call::fsync)) return false;
  const bool writing = call != Call::fsync && call != Call::read;
  if (writing && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return false;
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

// Whether the failing writes write nothing and return 0 instead of failing.
bool writes_nothing() {
  return std::strcmp(setting("VORNEX_FAULT_ACTION"), "zero") == 0;
}

// Whether this call on `fd` is the one to fail; logs every counted call.
bool fails_now(Call call, const char* name, int fd) {
  if (!chosen_call(call)) return false;
  const int saved = errno;
  char path[4096];
  const bool count = counted_file(call, fd, path);
  errno = saved;
  if (!count) return false;
  const long nth = std::atol(setting("VORNEX_FAULT_NTH"));
  ++counted;
  const bool failing = counted == nth || (nth > 0 && counted > nth && writes_nothing());
  log_line(name, path, failing);
  errno = saved;
  return failing;
}

int fault_errno() {
  const int n = std::atoi(setting("VORNEX_FAULT_ERRNO"));
  return n > 0 ? n : EIO;
}

// Lock calls fail from the NTH on, on any descriptor.
long lock_calls = 0;
bool lock_fails_now(Call call) {
  if (!chosen_call(call)) return false;
  const long first = std::atol(setting("VORNEX_FAULT_NTH"));
  return first > 0 && ++lock_calls >= first;
}

bool is_lock_command(int command) {
  return command == F_SETLK || command == F_SETLKW || command == F_GETLK
#ifdef F_OFD_SETLK
         || command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_OFD_GETLK
#endif
      ;
}

using open_fn = int (*)(const char*, int, ...);
using fcntl_fn = int (*)(int, int, ...);
using flock_fn = int (*)(int, int);

// Whether `path`'s last part is the planted file's name.
bool names_planted_file(const char* path) {
  const char* own = setting("VORNEX_PLANT_FILE");
  if (*own == '\0') return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash == nullptr ? path : slash + 1, own) == 0;
}

bool replaced = false;

void plant_before_open(const char* path, int flags) {
  if (!names_planted_file(path)) return;
  const char* kind = setting("VORNEX_PLANT_KIND");
  const char* target = setting("VORNEX_PLANT_TARGET");
  const int saved = errno;
  if ((flags & O_CREAT) != 0) {
    if (std::strcmp(kind, "symlink") == 0) ::symlink(target, path);
    if (std::strcmp(kind, "hardlink") == 0) ::link(target, path);
    if (std::strcmp(kind, "fifo") == 0) ::mkfifo(path, 0666);
  } else if (std::strcmp(kind, "replace") == 0 && !replaced) {
    replaced = true;
    ::unlink(path);
    ::link(target, path);
  }
  errno = saved;
}

// Carries out VORNEX_FAULT_ACTION; false when there is none (the call is to fail).
bool act_now() {
  const char* action = setting("VORNEX_FAULT_ACTION");
  if (std::strcmp(action, "kill") == 0) {
    ::raise(SIGKILL);
    return true;
  }
  if (std::strcmp(action, "replace") == 0) {
    ::unlink(setting("VORNEX_PLANT_FILE"));
    ::link(setting("VORNEX_PLANT_TARGET"), setting("VORNEX_PLANT_FILE"));
    return true;
  }
  if (std::strcmp(action, "cut") == 0) {
    const long to = std::atol(setting("VORNEX_FAULT_CUT_TO"));
    if (::truncate(setting("VORNEX_FAULT_EXTEND"), to) == 0) {
      char line[64];
      std::snprintf(line, sizeof line, "%ld", to);
      log_line("cut", line, false);
    }
    return true;
  }
  if (std::strcmp(action, "extend") != 0) return false;
  static const write_fn real_write = real<write_fn>("write");
  static const close_fn real_close = real<close_fn>("close");
  const char* path = setting("VORNEX_FAULT_EXTEND");
  static const open_fn real_open = real<open_fn>("open");
  const int fd = real_open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return true;
  char block[4096];
  std::memset(block, '#', sizeof block);
  for (long left = std::atol(setting("VORNEX_FAULT_EXTEND_BY")); left > 0;) {
    const ssize_t n = real_write(fd, block, left < 4096 ? static_cast<size_t>(left) : 4096);
    if (n <= 0) break;
    left -= n;
  }
  struct stat st {};
  ::fstat(fd, &st);
  real_close(fd);
  char line[64];
  std::snprintf(line, sizeof line, "%lld", static_cast<long long>(st.st_size));
  log_line("extended", line, false);
  return true;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  static const open_fn real_open = real<open_fn>("open");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  plant_before_open(path, flags);
  return real_open(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static const open_fn real_open64 = real<open_fn>("open64");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  plant_before_open(path, flags);
  return real_open64(path, flags, mode);
}

int flock(int fd, int operation) {
  static const flock_fn real_flock = real<flock_fn>("flock");
  if (lock_fails_now(Call::flock)) {
    errno = fault_errno();
    return -1;
  }
  return real_flock(fd, operation);
}

namespace {

// A lock command fails when the fault says so; everything else goes to `real_call`.
int fcntl_through(fcntl_fn real_call, int fd, int command, void* argument) {
  if (is_lock_command(command) && lock_fails_now(Call::fcntl_lock)) {
    errno = fault_errno();
    return -1;
  }
  const int result = real_call(fd, command, argument);
  const int conflict = std::atoi(setting("VORNEX_FAULT_LOCK_CONFLICT"));
  if (result == -1 && errno == EAGAIN && conflict > 0 && is_lock_command(command)) errno = conflict;
  return result;
}

}  // namespace

// fcntl's third argument is an int or a pointer; it is passed on as the pointer-sized
// value it was given.
int fcntl(int fd, int command, ...) {
  static const fcntl_fn real_call = real<fcntl_fn>("fcntl");
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*);
  va_end(args);
  return fcntl_through(real_call, fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
  static const fcntl_fn real_call = real<fcntl_fn>("fcntl64");
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*);
  va_end(args);
  return fcntl_through(real_call, fd, command, argument);
}

// A 32-bit program built with 64-bit times (armhf) calls fcntl by this name.
int __fcntl_time64(int fd, int command, ...) {
  static const fcntl_fn real_call = real<fcntl_fn>("__fcntl_time64");
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*);
  va_end(args);
  return fcntl_through(real_call, fd, command, argument);
}

int clock_gettime(clockid_t clock, struct timespec* now) {
  using clock_gettime_fn = int (*)(clockid_t, struct timespec*);
  static const clock_gettime_fn real_clock_gettime = real<clock_gettime_fn>("clock_gettime");
  if (clock == CLOCK_REALTIME && std::strcmp(setting("VORNEX_FAULT_CALL"), "clock") == 0 &&
      ++counted == std::atol(setting("VORNEX_FAULT_NTH"))) {
    const int saved = errno;
    act_now();
    errno = saved;
  }
  return real_clock_gettime(clock, now);
}

// A 32-bit program built with 64-bit times (armhf) reads the clock by this name, with a
// timespec of 64-bit seconds, which is passed on as it is.
int __clock_gettime64(clockid_t clock, void* now) {
  using clock_gettime64_fn = int (*)(clockid_t, void*);
  static const clock_gettime64_fn real_clock_gettime64 =
      real<clock_gettime64_fn>("__clock_gettime64");
  if (clock == CLOCK_REALTIME && std::strcmp(setting("VORNEX_FAULT_CALL"), "clock") == 0 &&
      ++counted == std::atol(setting("VORNEX_FAULT_NTH"))) {
    const int saved = errno;
    act_now();
    errno = saved;
  }
  return real_clock_gettime64(clock, now);
}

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
    if (writes_nothing()) return 0;
    errno = fault_errno();
    return -1;
  }
  return real_write(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  static const pwrite_fn real_pwrite = real<pwrite_fn>("pwrite");
  if (fails_now(Call::write, "write", fd)) {
    if (writes_nothing()) return 0;
    errno = fault_errno();
    return -1;
  }
  return real_pwrite(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
  static const pwrite64_fn real_pwrite64 = real<pwrite64_fn>("pwrite64");
  if (fails_now(Call::write, "write", fd)) {
    if (writes_nothing()) return 0;
    errno = fault_errno();
    return -1;
  }
  return real_pwrite64(fd, data, size, offset);
}

ssize_t pread(int fd, void* data, size_t size, off_t offset) {
  static const pread_fn real_pread = real<pread_fn>("pread");
  if (fails_now(Call::read, "read", fd)) {
    errno = fault_errno();
    return -1;
  }
  return real_pread(fd, data, size, offset);
}

ssize_t pread64(int fd, void* data, size_t size, off64_t offset) {
  static const pread64_fn real_pread64 = real<pread64_fn>("pread64");
  if (fails_now(Call::read, "read", fd)) {
    errno = fault_errno();
    return -1;
  }
  return real_pread64(fd, data, size, offset);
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

int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
  static const fallocate64_fn real_fallocate64 = real<fallocate64_fn>("fallocate64");
  if (fails_now(Call::fallocate, "fallocate", fd)) {
    errno = fault_errno();
    return -1;
  }
  return real_fallocate64(fd, mode, offset, length);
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
