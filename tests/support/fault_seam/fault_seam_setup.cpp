// The fault build's own part (vornex_faults, vornex_faults.exe): the program's sources with
// this file, which at start reads the fault injector's environment and installs the file
// calls' fault hook (platform/files/fault_seam.h), so that a chosen write, sync or close
// fails as a failing disk would make it fail, on Linux and on Windows alike, with no
// LD_PRELOAD. The environment is the LD_PRELOAD shim's (tests/support/fault_shim), for the
// calls the seam has:
//
//   VORNEX_FAULT_CALL   write (every write of an ordinary file's bytes), fsync (every sync
//                       of a file's data, and of a folder where the system syncs folders,
//                       which Windows does not) or close (every close of a file open for
//                       writing); any other value, or none, installs no hook
//   VORNEX_FAULT_FILE   the calls counted are those on files whose path ends with this
//                       text; empty: every ordinary file (for close and write, only those
//                       open for writing) and, for fsync, every folder too
//   VORNEX_FAULT_NTH    the counted call that fails, from 1; 0 or unset: none fails
//   VORNEX_FAULT_ERRNO  the Linux errno number it fails with (EIO when unset or 0); on
//                       Windows the call fails with the Win32 error that the program's
//                       error map turns into the same DOS code
//                       (support/fault_seam/win32_error_of_errno.h)
//   VORNEX_FAULT_LOG    a file to which every counted call adds "<call> <path>", and the
//                       failed one " failed" after it; the path is the file's full name as
//                       the system gives it (under Wine, its Linux name)
//   VORNEX_FAULT_ACTION zero: the NTH counted write and every one after it write nothing
//                       and return 0, as a disk with no room left may (for a close or a
//                       sync, the NTH call and every one after it fail)
//
// A failing close still closes the descriptor, as Linux does when close reports an error.
//
// The closes on the way out of a call that failed after its open, whose result the
// program never looks at, go through the file calls' close as every other does, and are
// counted as the shim counts them; a Windows deletion hold, opened for DELETE and reading
// only, is no file open for writing, and its close is not counted.
//
// Where the shim sees more: the seam is in the file calls, so the writes of standard
// output and standard error are never counted, even where they are ordinary files, nor
// are the closes an open makes itself of what it drops before handing a descriptor on (a
// file that a planted link led to); and the shim's other calls (read, fallocate, new,
// flock, locks, clock) and actions (kill, extend, cut, replace, the planted files) are the
// shim's alone.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/files/fault_seam.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <winternl.h>

#include "support/fault_seam/win32_error_of_errno.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vornex {
namespace {

constexpr int eio = 5;  // Linux's EIO, by number: the errors are given in Linux's numbers

// The settings, read once at start.
struct Settings {
  FaultCall call = FaultCall::write;
  const char* file = "";
  long nth = 0;
  int error = eio;
  const char* log = "";
  bool zero = false;
};
Settings settings;
long counted = 0;

const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

const char* name_of(FaultCall call) {
  switch (call) {
    case FaultCall::write:
      return "write";
    case FaultCall::sync:
      return "fsync";
    case FaultCall::close:
      return "close";
  }
  return "";
}

bool ends_with_file(const char* path) {
  const std::size_t size = std::strlen(path), ending_size = std::strlen(settings.file);
  return size >= ending_size && std::strcmp(path + size - ending_size, settings.file) == 0;
}

#ifdef _WIN32

using unix_name_fn = char*(CDECL*)(LPCWSTR);
using dos_name_fn = WCHAR*(CDECL*)(LPCSTR);

// Wine's own calls between its Windows names and the Linux ones; null on Windows itself.
template <typename Call>
Call wine_call(const char* name) {
  // Through the type of a function of no arguments, which any function pointer may be cast
  // to and back.
  using any_call = void (*)();
  return reinterpret_cast<Call>(
      reinterpret_cast<any_call>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

bool open_for_writing(HANDLE handle) {
  PUBLIC_OBJECT_BASIC_INFORMATION basic{};
  if (!NT_SUCCESS(NtQueryObject(handle, ObjectBasicInformation, &basic, sizeof basic, nullptr)))
    return false;
  return (basic.GrantedAccess & (FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
}

// The full name of `handle`'s file: its Linux name under Wine, else Windows' with "/" for
// "\" and no "\\?\".
bool full_name_of_handle(HANDLE handle, char (&path)[4096]) {
  wchar_t wide[4096];
  const DWORD length = GetFinalPathNameByHandleW(handle, wide, 4096, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= 4096) return false;
  if (const auto unix_name = wine_call<unix_name_fn>("wine_get_unix_file_name")) {
    char* name = unix_name(wide);
    if (name == nullptr) return false;
    std::snprintf(path, sizeof path, "%s", name);
    HeapFree(GetProcessHeap(), 0, name);
    return true;
  }
  const wchar_t* start = std::wcsncmp(wide, L"\\\\?\\", 4) == 0 ? wide + 4 : wide;
  const int n = WideCharToMultiByte(CP_UTF8, 0, start, -1, path, sizeof path, nullptr, nullptr);
  if (n <= 0) return false;
  for (char* c = path; *c != '\0'; ++c) {
    if (*c == '\\') *c = '/';
  }
  return true;
}

// The name as Linux tells that of an open file: " (deleted)" after it once the file has
// been deleted.
bool name_of_handle(HANDLE handle, char (&path)[4096]) {
  if (!full_name_of_handle(handle, path)) return false;
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
      (standard.DeletePending || standard.NumberOfLinks == 0)) {
    const std::size_t size = std::strlen(path);
    std::snprintf(path + size, sizeof path - size, " (deleted)");
  }
  return true;
}

// The path of `fd` into `path`; false when it is no file of the kind counted.
bool counted_file(FaultCall call, int fd, char (&path)[4096]) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (folder && call != FaultCall::sync) return false;
  if (call != FaultCall::sync && !open_for_writing(handle)) return false;
  return name_of_handle(handle, path) && ends_with_file(path);
}

void append_to_log(const char* line, std::size_t size) {
  HANDLE log = INVALID_HANDLE_VALUE;
  const auto dos_name = wine_call<dos_name_fn>("wine_get_dos_file_name");
  if (settings.log[0] == '/' && dos_name != nullptr) {
    // A Linux name, as the tests under Wine give it.
    WCHAR* name = dos_name(settings.log);
    if (name == nullptr) return;
    log =
        CreateFileW(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HeapFree(GetProcessHeap(), 0, name);
  } else {
    wchar_t name[4096];
    if (MultiByteToWideChar(CP_UTF8, 0, settings.log, -1, name, 4096) <= 0) return;
    log =
        CreateFileW(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (log == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(log, line, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(log);
}

// The error code the call fails with: Windows' for the Linux errno.
int system_error(int linux_errno) {
  return static_cast<int>(win32_error_of_linux_errno(linux_errno));
}

#else

bool counted_file(FaultCall call, int fd, char (&path)[4096]) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const bool folder = S_ISDIR(st.st_mode);
  if (!S_ISREG(st.st_mode) && !(folder && call == FaultCall::sync)) return false;
  if (call != FaultCall::sync && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n < 0) return false;
  path[n] = '\0';
  return ends_with_file(path);
}

void append_to_log(const char* line, std::size_t size) {
  const int log = ::open(settings.log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) return;
  if (::write(log, line, size) < 0) {
    // A log that cannot be written loses the line; the run goes on as it would.
  }
  ::close(log);
}

int system_error(int linux_errno) {
  return linux_errno;
}

#endif

void log_line(FaultCall call, const char* path, bool failed) {
  if (settings.log[0] == '\0') return;
  char line[4200];
  const int n =
      std::snprintf(line, sizeof line, "%s %s%s\n", name_of(call), path, failed ? " failed" : "");
  if (n > 0) append_to_log(line, std::strlen(line));
}

// The hook: counts the calls on the files chosen, logs each and says which fails.
int fault_of_call(FaultCall call, int fd) {
  if (call != settings.call) return 0;
  const int saved = errno;
  char path[4096];
  const bool count = counted_file(call, fd, path);
  int fault = 0;
  if (count) {
    ++counted;
    const bool failing =
        counted == settings.nth || (settings.nth > 0 && counted > settings.nth && settings.zero);
    log_line(call, path, failing);
    if (failing) {
      fault = call == FaultCall::write && settings.zero ? fault_writes_nothing
                                                        : system_error(settings.error);
    }
  }
  errno = saved;
  return fault;
}

// Reads the environment and installs the hook when a call of the seam is chosen.
bool install_from_environment() {
  const char* call = setting("VORNEX_FAULT_CALL");
  if (std::strcmp(call, "write") == 0) {
    settings.call = FaultCall::write;
  } else if (std::strcmp(call, "fsync") == 0) {
    settings.call = FaultCall::sync;
  } else if (std::strcmp(call, "close") == 0) {
    settings.call = FaultCall::close;
  } else {
    return false;
  }
  settings.file = setting("VORNEX_FAULT_FILE");
  settings.nth = std::atol(setting("VORNEX_FAULT_NTH"));
  const int error = std::atoi(setting("VORNEX_FAULT_ERRNO"));
  settings.error = error > 0 ? error : eio;
  settings.log = setting("VORNEX_FAULT_LOG");
  settings.zero = std::strcmp(setting("VORNEX_FAULT_ACTION"), "zero") == 0;
  fault_hook = &fault_of_call;
  return true;
}

// Before main: the first file call of the run finds the hook in place.
[[maybe_unused]] const bool installed = install_from_environment();

}  // namespace
}  // namespace vornex
