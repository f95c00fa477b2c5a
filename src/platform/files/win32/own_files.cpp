#include "platform/files/own_files.h"

#include <io.h>

#include <cerrno>
#include <string>

#include "platform/files/blocking_calls.h"
#include "platform/files/buffers/disk_buffers.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_opening.h"
#include "platform/files/name_lookup.h"
#include "platform/files/run_locks.h"
#include "platform/files/win32/open_retrying.h"

namespace vornex {

namespace {

// "Not this run's own": a link, something other than an ordinary file, or another file
// under an own file's name. Reported as a sharing violation, as DOS reported a file that
// another program had.
int not_own() {
  return dos_fail(dos_sharing_violation);
}

// A name with no Windows form names nothing.
int no_such_name() {
  return dos_fail(dos_file_not_found);
}

// The failure GetLastError() tells of a call on `name`.
int fail_on_last_error(std::string_view name) {
  return fail_on_name(errno_of_win32(GetLastError()), name);
}

// Whether `handle`, opened without following links, is an ordinary file itself: on the
// disk, no folder, no symbolic link or junction.
bool ordinary_itself(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK || is_link_itself(handle)) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool same_identity(HANDLE handle, FileIdentity identity) {
  FileIdentity found;
  return identity_of_handle(handle, found) && found == identity;
}

// Whether `name` still names the own file `identity`, itself and not through a link;
// false with the failure recorded.
bool still_own(const std::string& name, FileIdentity identity) {
  const auto wide = wide_name(name);
  if (!wide) {
    no_such_name();
    return false;
  }
  const HANDLE handle =
      create_file(*wide, FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, false);
  if (handle == INVALID_HANDLE_VALUE) {
    fail_on_last_error(name);
    return false;
  }
  const bool own = ordinary_itself(handle) && same_identity(handle, identity);
  CloseHandle(handle);
  if (!own) not_own();
  return own;
}

// One try at creating `name` as a file of the run's own, locked: the descriptor, or -1 with
// the failure noted. A run that deletes the file as left over in the moment between its
// create and its lock takes the lock first, or leaves the name naming another file: either
// way the file is not this run's, a "lock violation".
int create_own_once(const std::string& name) {
  const auto wide = wide_name(name);
  if (!wide) return no_such_name();
  // Never through a link (CREATE_NEW finds the link itself there), and never a file that
  // is there already, whatever made it.
  const HANDLE handle = create_file(*wide, GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
                                    FILE_FLAG_OPEN_REPARSE_POINT, true);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return not_own();
    return fail_on_name(errno_of_win32(code), name);
  }
  FileIdentity identity;
  const bool known = identity_of_handle(handle, identity);
  const DWORD code = GetLastError();
  const int fd = descriptor_of(handle, DosAccess::read_write);
  if (fd < 0) return dos_fail(dos_error_of_errno(errno));
  if (!known || !hold_own_file(fd, name, identity)) {
    const int error = known ? errno : errno_of_win32(code);
    ::_close(fd);
    return dos_fail(error == EWOULDBLOCK ? dos_lock_violation : dos_error_of_errno(error));
  }
  if (!still_own(name, identity)) {
    forget_own_file(name);
    ::_close(fd);
    return dos_fail(dos_lock_violation);
  }
  return fd;
}

// After a create that found another run's file under `name`: with waits allowed, waits
// until that run lets it go and says the run may try again. False, with the failure noted,
// where the run may not wait, at a break, or where something stands under the name that no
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
  if (holds_nul(name)) return dos_fail(dos_file_not_found);
  const std::string exact(name);
  for (;;) {
    const int fd = create_own_once(exact);
    if (fd >= 0) return take_handle(fd, name, DosAccess::read_write, buffering);
    const int code = dos_last_error();
    if (code != dos_sharing_violation && code != dos_lock_violation) return -1;
    // Another run made the file since this one looked. Without waits the first failure
    // stands.
    if (!wait_for_name(exact)) {
      if (dos_last_error() == dos_file_not_found) dos_fail(code);
      return -1;
    }
  }
}

int dos_open_own(std::string_view name, DosBuffering buffering) {
  FileIdentity identity;
  if (!own_file_identity(name, identity)) return dos_fail(dos_file_not_found);
  const std::string exact(name);
  const int kept = reopen_held(name, static_cast<int>(DosAccess::read_write));
  if (kept >= 0) {
    if (still_own(exact, identity)) return kept;
    const int code = dos_last_error();
    close_buffered(*buffered_channel(kept));
    return dos_fail(code);
  }
  const auto wide = wide_name(exact);
  if (!wide) return no_such_name();
  // Read and write if the file's permissions allow it, else what they allow.
  constexpr DosAccess tried[] = {DosAccess::read_write, DosAccess::write_only,
                                 DosAccess::read_only};
  HANDLE handle = INVALID_HANDLE_VALUE;
  DosAccess access = DosAccess::read_write;
  for (const DosAccess next : tried) {
    access = next;
    handle = create_file(*wide, desired_access(access), OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                         false);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) break;
  }
  if (handle == INVALID_HANDLE_VALUE) return fail_on_last_error(name);
  if (!ordinary_itself(handle) || !same_identity(handle, identity)) {
    CloseHandle(handle);
    return not_own();
  }
  const int fd = descriptor_of(handle, access);
  if (fd < 0) return dos_fail(dos_error_of_errno(errno));
  return take_handle(fd, name, access,
                     access == DosAccess::read_only ? DosBuffering::until_close : buffering);
}

bool dos_is_own(std::string_view name) {
  FileIdentity identity;
  return own_file_identity(name, identity);
}

bool dos_delete_own(std::string_view name) {
  FileIdentity identity;
  if (!own_file_identity(name, identity)) {
    dos_fail(dos_file_not_found);
    return false;
  }
  const std::string exact(name);
  if (!still_own(exact, identity)) return false;
  if (!release_file(identity)) {
    dos_fail(dos_error_of_errno(errno));
    return false;
  }
  // Deleted through a handle checked to be the file, so that only our file goes even if
  // the name changed hands since the look.
  const HANDLE handle = open_to_delete(*wide_name(exact), 0);
  if (handle == INVALID_HANDLE_VALUE) {
    fail_on_last_error(name);
    return false;
  }
  if (!ordinary_itself(handle) || !same_identity(handle, identity)) {
    CloseHandle(handle);
    not_own();
    return false;
  }
  const bool deleted = delete_by_handle(handle);
  const DWORD code = GetLastError();
  CloseHandle(handle);
  if (!deleted) {
    fail_on_name(errno_of_win32(code), name);
    return false;
  }
  if (!forget_own_file(name)) {
    dos_fail(dos_error_of_errno(errno));
    return false;
  }
  return true;
}

bool dos_delete_left_over(std::string_view name) {
  if (holds_nul(name)) {
    dos_fail(dos_file_not_found);
    return false;
  }
  const std::string exact(name);
  const auto wide = wide_name(exact);
  if (!wide) {
    no_such_name();
    return false;
  }
  for (;;) {
    // Read access too, which a lock needs.
    HANDLE handle = open_to_delete(*wide, GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
      handle = open_to_delete(*wide, 0);
    }
    if (handle == INVALID_HANDLE_VALUE) {
      fail_on_last_error(name);
      return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool link = is_link_itself(handle);
    if (!link) {
      const bool file = GetFileType(handle) == FILE_TYPE_DISK &&
                        GetFileInformationByHandle(handle, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
      if (!file) {
        // A folder or a device under a work file's name is nobody's work file, and no
        // other run's end will take it away.
        CloseHandle(handle);
        say_waiting_cannot_help(exact);
        not_own();
        return false;
      }
      if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        CloseHandle(handle);
        dos_fail(dos_access_denied);
        return false;
      }
    }
    // A link goes itself; what it points to is never touched. A file that another run
    // holds is that run's live work file: waited for under --wait, and looked at again
    // once free, else refused; one that is free is locked while it goes.
    const int fd = descriptor_of(handle, DosAccess::read_write);
    if (fd < 0) {
      dos_fail(dos_error_of_errno(errno));
      return false;
    }
    if (!link && !lock_left_over(fd)) {
      const bool freed = errno == EWOULDBLOCK && wait_until_unlocked(fd);
      const int error = errno;
      ::_close(fd);
      if (freed) continue;
      if (error == EINTR) {
        cut_short();
      } else {
        dos_fail(dos_lock_violation);  // another run's work file
      }
      return false;
    }
    FileIdentity identity;
    if (!link && identity_of_handle(handle, identity) && !release_file(identity)) {
      const int error = errno;
      ::_close(fd);
      dos_fail(dos_error_of_errno(error));
      return false;
    }
    const bool deleted = delete_by_handle(handle);
    const DWORD code = GetLastError();
    ::_close(fd);
    if (!deleted) {
      fail_on_name(errno_of_win32(code), name);
      return false;
    }
    return true;
  }
}

}  // namespace vornex
