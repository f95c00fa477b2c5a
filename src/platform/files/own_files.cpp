#include "platform/files/own_files.h"

#include <cerrno>
#include <string>

#include "platform/files/blocking_calls.h"
#include "platform/files/buffers/disk_buffers.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_calls.h"
#include "platform/files/file_opening.h"
#include "platform/files/name_lookup.h"
#include "platform/files/run_locks.h"

namespace vornex {

namespace {

// "Not this run's own": a link, something other than an ordinary file, or another file
// under an own file's name. Reported as a sharing violation, as DOS reported a file that
// another program had.
int not_own() {
  return dos_fail(dos_sharing_violation);
}

// Whether `look` is of the own file `identity` itself: an ordinary file, not a link to it.
bool is_own(const FileLook& look, FileIdentity identity) {
  return look.kind == FileKind::ordinary && look.identity == identity;
}

// Whether `name` still names the own file `identity`, itself and not through a link;
// false with the failure recorded.
bool still_own(const std::string& name, FileIdentity identity) {
  FileLook look;
  if (!look_at_name(name, look)) {
    fail_on_name(errno, name);
    return false;
  }
  if (!is_own(look, identity)) {
    not_own();
    return false;
  }
  return true;
}

// One try at creating `name` as a file of the run's own, locked: the descriptor, or -1 with
// the failure noted. A run that deletes the file as left over in the moment between its
// create and its lock takes the lock first, or leaves the name naming another file: either
// way the file is not this run's, a "lock violation".
int create_own_once(const std::string& name) {
  // Never through a link, and never a file that is there already, whatever made it.
  const int fd = create_new_file(name, NewFile::own);
  if (fd < 0 && errno == EEXIST) return not_own();
  if (fd < 0) return fail_on_name(errno, name);
  FileIdentity identity;
  if (!handle_identity(fd, identity) || !hold_own_file(fd, name, identity)) {
    const int error = errno;
    close_handle(fd);
    return dos_fail(error == EWOULDBLOCK ? dos_lock_violation : dos_error_of_errno(error));
  }
  if (!still_own(name, identity)) {
    forget_own_file(name);
    close_handle(fd);
    return dos_fail(dos_lock_violation);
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
  // Read and write if the file's permissions allow it, else what they allow.
  constexpr DosAccess tried[] = {DosAccess::read_write, DosAccess::write_only,
                                 DosAccess::read_only};
  int fd = -1;
  DosAccess access = DosAccess::read_write;
  FileLook look;
  for (const DosAccess next : tried) {
    access = next;
    fd = open_itself(exact, access, look);
    if (fd != -1 || errno != EACCES) break;
  }
  if (fd == not_itself) return not_own();
  if (fd < 0) return fail_on_name(errno, name);
  if (!is_own(look, identity)) {
    close_handle(fd);
    return not_own();
  }
  make_blocking(fd);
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
  // Where the delete goes through a handle, the one checked to be the file, so that only
  // the run's file goes even if the name changed hands since the look.
  DeletionHold hold;
  if (!hold_to_delete(exact, false, hold)) {
    fail_on_name(errno, name);
    return false;
  }
  if (!is_own(hold.look, identity)) {
    not_own();
    return false;
  }
  if (!release_file(identity)) {
    dos_fail(dos_error_of_errno(errno));
    return false;
  }
  if (!delete_held(exact, hold)) {
    fail_on_name(errno, name);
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
  for (;;) {
    DeletionHold hold;
    if (!hold_to_delete(exact, true, hold)) {
      fail_on_name(errno, name);
      return false;
    }
    const FileLook& look = hold.look;
    if (look.kind != FileKind::ordinary && look.kind != FileKind::link) {
      // A FIFO, a device, a socket or a folder under a work file's name is nobody's work
      // file, and no other run's end will take it away.
      say_waiting_cannot_help(exact);
      not_own();
      return false;
    }
    if (look.kind == FileKind::ordinary) {
      if (look.read_only) {
        dos_fail(dos_access_denied);
        return false;
      }
      // A file that another run holds is that run's live work file: waited for under
      // --wait, and looked at again once free, else refused. One that is free is locked
      // while it goes, so that a run that has just made it, and not yet locked it, finds
      // it is not its own. One that cannot be opened to be locked is not this user's, and
      // the folder decides whether it may go.
      const int fd = lockable(exact, hold);
      if (fd == not_itself) {
        not_own();
        return false;
      }
      if (fd >= 0 && !lock_left_over(fd)) {
        const bool freed = errno == EWOULDBLOCK && wait_until_unlocked(fd);
        const int error = errno;
        hold.let_go();
        if (freed) continue;
        if (error == EINTR) {
          cut_short();
        } else {
          dos_fail(dos_lock_violation);  // another run's work file
        }
        return false;
      }
      if (!release_file(look.identity)) {
        dos_fail(dos_error_of_errno(errno));
        return false;
      }
    }
    // A link goes itself; what it points to is never touched.
    if (!delete_held(exact, hold)) {
      fail_on_name(errno, name);
      return false;
    }
    return true;
  }
}

}  // namespace vornex
