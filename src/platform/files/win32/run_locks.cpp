#include "platform/files/run_locks.h"

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/display_hooks.h"
#include "platform/files/durability.h"
#include "platform/files/win32/open_retrying.h"
#include "platform/process/signal_flags.h"

namespace vornex {

namespace {

struct HeldLock {
  int fd = -1;
  FileIdentity identity;
  // The name this run created the file under, whose folder entry the sync makes lasting
  // too; else empty.
  std::string created_as;
};

// A folder's handle cannot be locked on Windows: the run's folder is held by a named mutex
// of the machine, named for the folder's volume and index, which every run there finds
// whatever name it reached the folder by, and which the system lets go when its process
// ends, however it ends.
HANDLE folder_mutex = nullptr;
FileIdentity folder_identity;
std::vector<HeldLock> held_files;

// Own files of the run: the work files it created, by their names.
struct OwnFile {
  std::string name;
  FileIdentity identity;
  int fd = -1;  // the lock's descriptor; -1 where the file system has no locks
};
std::vector<OwnFile> own_files;

bool waiting_allowed = false;
bool wait_said = false;
bool waited = false;    // the last lock taken was waited for
bool unlocked = false;  // the last lock "taken" could not be had of any kind
bool unlocked_output_said = false;

// How often a waiting run tries the lock again; between tries a break request is seen.
constexpr DWORD retry_interval_ms = 20;

enum class Lock { taken, held_elsewhere, unsupported, failed };

// Windows' byte-range locks are mandatory: a lock on the data would refuse the program's
// own writes through its other handles. The lock is on one byte far past any end of file.
constexpr uint64_t lock_offset = uint64_t{1} << 62;

OVERLAPPED lock_place() {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(lock_offset & 0xFFFFFFFFU);
  place.OffsetHigh = static_cast<DWORD>(lock_offset >> 32);
  return place;
}

// A file system without byte-range locks.
bool locks_unsupported(DWORD code) {
  return code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION ||
         code == ERROR_CALL_NOT_IMPLEMENTED || code == ERROR_INVALID_PARAMETER;
}

Lock try_file_lock(int fd) {
  OVERLAPPED place = lock_place();
  if (LockFileEx(os_handle(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &place)) {
    return Lock::taken;
  }
  const DWORD code = GetLastError();
  if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return Lock::held_elsewhere;
  if (locks_unsupported(code)) return Lock::unsupported;
  errno = errno_of_win32(code);
  return Lock::failed;
}

Lock try_mutex(HANDLE mutex) {
  switch (WaitForSingleObject(mutex, 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // its run ended without letting it go
      return Lock::taken;
    case WAIT_TIMEOUT:
      return Lock::held_elsewhere;
    default:
      errno = errno_of_win32(GetLastError());
      return Lock::failed;
  }
}

// Whether `result` lets the run go on; errno tells why not.
bool lock_usable(Lock result) {
  if (result == Lock::held_elsewhere) errno = EWOULDBLOCK;
  return result == Lock::taken || result == Lock::unsupported;
}

// Says on standard error, once a run, what the run waits for.
void say_waiting(std::string_view what) {
  if (wait_said) return;
  wait_said = true;
  std::string line = "vornex: ";
  line += what;
  line += "; waiting for it to end\n";
  say_on_standard_error(line);
}

// Takes the lock `try_lock` tries; one another process holds is waited for when waits are
// allowed, tried again every 20 ms, so that a break request, whenever it comes, ends the
// wait within one interval.
template <typename TryLock>
bool take_lock(TryLock try_lock, std::string_view holder) {
  waited = false;
  const Lock first = try_lock();
  unlocked = first == Lock::unsupported;
  if (lock_usable(first)) return true;
  if (first != Lock::held_elsewhere || !waiting_allowed) return false;
  say_waiting(holder);
  for (;;) {
    if (break_requested) {
      errno = EINTR;
      return false;
    }
    Sleep(retry_interval_ms);
    const Lock next = try_lock();
    if (lock_usable(next)) {
      waited = true;
      unlocked = next == Lock::unsupported;
      return true;
    }
    if (next != Lock::held_elsewhere) return false;
  }
}

// A descriptor of its own on the file open as `fd`, which keeps its locks for as long as it
// stays open; -1 with errno set.
int duplicate(int fd) {
  HANDLE copy = nullptr;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, os_handle(fd), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return fail_with_errno();
  }
  return descriptor_of(copy, DosAccess::read_write);
}

bool close_checked(int fd) {
  return ::_close(fd) == 0;
}

// The identity of the current folder.
bool current_folder_identity(FileIdentity& identity) {
  const HANDLE folder = CreateFileW(L".", FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    fail_with_errno();
    return false;
  }
  const bool known = identity_of_handle(folder, identity);
  if (!known) fail_with_errno();
  CloseHandle(folder);
  return known;
}

}  // namespace

void wait_for_locks(bool wait) {
  waiting_allowed = wait;
}

bool last_lock_waited() {
  return waited;
}

bool lock_current_folder() {
  FileIdentity here;
  // A folder that cannot be opened to be known is used unlocked, as on POSIX.
  if (!current_folder_identity(here)) return errno == EACCES;
  if (folder_mutex != nullptr && folder_identity == here) return true;
  wchar_t name[80];
  std::swprintf(name, sizeof name / sizeof name[0], L"Global\\vornex-folder-%08llx-%016llx",
                static_cast<unsigned long long>(here.volume),
                static_cast<unsigned long long>(here.index));
  HANDLE mutex = nullptr;
  const auto try_folder = [&] {
    if (mutex == nullptr) mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex != nullptr) return try_mutex(mutex);
    // Another user's run holds it, under an access that lets no one else open it; once
    // that run ends, the mutex is gone and made anew.
    if (GetLastError() == ERROR_ACCESS_DENIED) return Lock::held_elsewhere;
    errno = errno_of_win32(GetLastError());
    return Lock::failed;
  };
  if (!take_lock(try_folder, "another run is working in this folder")) {
    const int error = errno;
    if (mutex != nullptr) CloseHandle(mutex);
    errno = error;
    return false;
  }
  if (folder_mutex != nullptr) {  // a run that moved on to another folder
    ReleaseMutex(folder_mutex);
    CloseHandle(folder_mutex);
  }
  folder_mutex = mutex;
  folder_identity = here;
  return true;
}

bool lock_for_appending(int fd, FileIdentity identity, std::string_view created_as) {
  for (const HeldLock& held : held_files) {
    if (held.identity == identity) return true;
  }
  // The lock is held through a duplicate that stays open, so it does not depend on how
  // long the file's own handle is kept.
  const int own = duplicate(fd);
  if (own < 0) return false;
  if (!take_lock([&] { return try_file_lock(own); }, "another run is writing the output file")) {
    const int error = errno;
    ::_close(own);
    errno = error;
    return false;
  }
  if (unlocked && !unlocked_output_said) {
    unlocked_output_said = true;
    say_on_standard_error(
        "vornex: the output file cannot be locked here; another run may write it at the same "
        "time\n");
  }
  HeldLock held;
  held.fd = own;
  held.identity = identity;
  held.created_as = created_as;
  try {
    held_files.push_back(std::move(held));
  } catch (...) {
    ::_close(own);
    throw;
  }
  return true;
}

bool hold_own_file(int fd, std::string_view name, FileIdentity identity) {
  OwnFile own;
  own.name = std::string(name);
  own.identity = identity;
  own.fd = duplicate(fd);
  if (own.fd < 0) return false;
  const Lock result = try_file_lock(own.fd);
  if (result != Lock::taken) {
    const int error = errno;
    ::_close(own.fd);
    own.fd = -1;
    errno = error;
    if (!lock_usable(result)) return false;
  }
  if (!forget_own_file(name)) {
    const int error = errno;
    if (own.fd >= 0) ::_close(own.fd);
    errno = error;
    return false;
  }
  try {
    own_files.push_back(std::move(own));
  } catch (...) {
    if (own.fd >= 0) ::_close(own.fd);
    throw;
  }
  return true;
}

bool own_file_identity(std::string_view name, FileIdentity& identity) {
  for (const OwnFile& own : own_files) {
    if (own.name == name) {
      identity = own.identity;
      return true;
    }
  }
  return false;
}

bool forget_own_file(std::string_view name) {
  for (auto own = own_files.begin(); own != own_files.end(); ++own) {
    if (own->name == name) {
      const int fd = own->fd;
      own_files.erase(own);
      return fd < 0 || close_checked(fd);
    }
  }
  return true;
}

bool locked_elsewhere(int fd) {
  OVERLAPPED place = lock_place();
  const HANDLE handle = os_handle(fd);
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) {
    place = lock_place();
    UnlockFileEx(handle, 0, 1, 0, &place);
    return false;
  }
  const DWORD code = GetLastError();
  return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING;
}

bool wait_until_unlocked(int fd) {
  if (!waiting_allowed) {
    errno = EWOULDBLOCK;
    return false;
  }
  say_waiting("another run is working in this folder");
  while (locked_elsewhere(fd)) {
    if (break_requested) {
      errno = EINTR;
      return false;
    }
    Sleep(retry_interval_ms);
  }
  return true;
}

bool lock_left_over(int fd) {
  switch (try_file_lock(fd)) {
    case Lock::taken:
    case Lock::unsupported:
      return true;
    case Lock::held_elsewhere:
      errno = EWOULDBLOCK;
      return false;
    case Lock::failed:
      break;
  }
  return false;
}

bool pause_for_another_run() {
  if (!waiting_allowed) {
    errno = EWOULDBLOCK;
    return false;
  }
  say_waiting("another run is working in this folder");
  if (break_requested) {
    errno = EINTR;
    return false;
  }
  Sleep(retry_interval_ms);
  if (break_requested) {
    errno = EINTR;
    return false;
  }
  return true;
}

void say_waiting_cannot_help(std::string_view name) {
  if (!waiting_allowed) return;
  std::string line = "vornex: ";
  line += name;
  line += " is in the way and is no run's work file; waiting cannot help\n";
  say_on_standard_error(line);
}

bool sync_locked_files() {
  for (HeldLock& held : held_files) {
    if (!sync_file(held.fd)) return false;
    if (!held.created_as.empty()) {
      if (!sync_folder_entry(held.created_as)) return false;
      held.created_as.clear();  // the entry is there for good
    }
  }
  return true;
}

bool release_run_locks() {
  bool closed = true;
  int error = 0;
  for (const HeldLock& held : held_files) {
    if (!close_checked(held.fd) && closed) {
      closed = false;
      error = errno;
    }
  }
  held_files.clear();
  for (const OwnFile& own : own_files) {
    if (own.fd >= 0 && !close_checked(own.fd) && closed) {
      closed = false;
      error = errno;
    }
  }
  own_files.clear();
  if (folder_mutex != nullptr) {
    ReleaseMutex(folder_mutex);
    CloseHandle(folder_mutex);
  }
  folder_mutex = nullptr;
  if (!closed) errno = error;
  return closed;
}

}  // namespace vornex
