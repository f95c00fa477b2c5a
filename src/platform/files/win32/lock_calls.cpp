// The run's locks on Windows: a byte-range lock on each file, and a named mutex for the
// folder, whose handle cannot be locked.
#include "platform/files/lock_calls.h"

#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/files/run_locks.h"
#include "platform/files/win32/faulted_calls.h"
#include "platform/files/win32/open_retrying.h"

namespace vornex {

namespace {

// The run's folder is held by a named mutex of the machine, named for the folder's volume
// and index, which every run there finds whatever name it reached the folder by, and which
// the system lets go when its process ends, however it ends.
HANDLE folder_mutex = nullptr;
FileIdentity folder_identity;

// The folder that open_current_folder found, until its lock is kept or dropped.
FileIdentity trying_identity;
wchar_t trying_name[80];
HANDLE trying_mutex = nullptr;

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

void let_go(HANDLE mutex) {
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

}  // namespace

void pause_one_retry_interval() {
  Sleep(lock_retry_interval_ms);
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

int duplicate_for_lock(int fd) {
  HANDLE copy = nullptr;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, os_handle(fd), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return fail_with_errno();
  }
  return descriptor_of(copy, DosAccess::read_write);
}

bool close_lock_descriptor(int fd) {
  const int fault = fault_at(FaultCall::close, fd);
  const bool closed = ::_close(fd) == 0;
  if (fault == 0) return closed;
  fail_with_fault(fault);
  return false;
}

FolderLock open_current_folder() {
  FileIdentity here;
  // A folder that cannot be opened to be known is used unlocked, as on POSIX.
  if (!current_folder_identity(here)) {
    return errno == EACCES ? FolderLock::unlocked : FolderLock::failed;
  }
  if (folder_mutex != nullptr && folder_identity == here) return FolderLock::held;
  std::swprintf(trying_name, sizeof trying_name / sizeof trying_name[0],
                L"Global\\vornex-folder-%016llx-%016llx%016llx",
                static_cast<unsigned long long>(here.volume),
                static_cast<unsigned long long>(here.index_high),
                static_cast<unsigned long long>(here.index));
  trying_identity = here;
  trying_mutex = nullptr;
  return FolderLock::opened;
}

Lock try_folder_lock() {
  if (trying_mutex == nullptr) trying_mutex = CreateMutexW(nullptr, FALSE, trying_name);
  if (trying_mutex != nullptr) return try_mutex(trying_mutex);
  // Another user's run holds it, under an access that lets no one else open it; once
  // that run ends, the mutex is gone and made anew.
  if (GetLastError() == ERROR_ACCESS_DENIED) return Lock::held_elsewhere;
  errno = errno_of_win32(GetLastError());
  return Lock::failed;
}

void drop_folder_try() {
  if (trying_mutex != nullptr) CloseHandle(trying_mutex);
  trying_mutex = nullptr;
}

void keep_folder_lock() {
  if (folder_mutex != nullptr) let_go(folder_mutex);  // a run that moved on to another folder
  folder_mutex = trying_mutex;
  folder_identity = trying_identity;
  trying_mutex = nullptr;
}

void release_folder_lock() {
  if (folder_mutex != nullptr) let_go(folder_mutex);
  folder_mutex = nullptr;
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

}  // namespace vornex
