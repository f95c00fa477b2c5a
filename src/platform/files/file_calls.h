// The system's side of the DOS-style file calls (platform/files/dos_files.h) and of the
// run's own files (platform/files/own_files.h): the calls on a handle that no disk buffer
// holds, what a handle or a name is, the exclusive create, the open of a name itself (never
// through a link) and the delete of a name looked at first. The buffered handles, the
// lookup of names, the rules of the run's own files with their retries, and the DOS codes
// are the portable part's.
//
// Calls return -1 (or false) with errno set on failure; EINTR is a call that a break ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/dos_access.h"
#include "platform/files/file_identity.h"

namespace vornex {

// What a handle or a name is, as far as the file calls care.
enum class FileKind : uint8_t {
  ordinary,  // an ordinary file on a disk
  folder,
  link,    // a symbolic link or a junction itself, looked at without following it
  device,  // a character device, a FIFO, a socket or a pipe: what DOS took for a device
  other,   // a block device, or anything else
};

// What a look at a handle or a name tells.
struct FileLook {
  FileKind kind = FileKind::other;
  // The file's identity: for an ordinary file, a folder or a link (on POSIX, for any).
  FileIdentity identity;
  // Nobody may write it: no write permission at all, or the read-only attribute.
  bool read_only = false;
  int64_t size = 0;    // an ordinary file's size
  uint64_t owner = 0;  // the owning user where the system tells it by a number (POSIX)
};

// What the file open as `fd` is.
bool look_at_handle(int fd, FileLook& look);
// What `name` names itself: a link, not what it leads to.
bool look_at_name(const std::string& name, FileLook& look);
// The identity of the file open as `fd`; false (errno set) where it has none to tell, as a
// pipe on Windows.
bool handle_identity(int fd, FileIdentity& identity);
// The identity of the file that `name` leads to, through its links.
bool identity_of_name(const std::string& name, FileIdentity& identity);
// Whether the file open as `fd`, which `look` describes, belongs to the user running the
// program. Where the system cannot tell a file's owner, it is taken as the user's.
bool owned_by_user(int fd, const FileLook& look);

// One read of up to `size` bytes at the offset of `fd`, which no disk buffer holds, made
// again after a signal unless a break ended it: the count (0 at the end), or -1.
int64_t read_some(int fd, uint8_t* data, std::size_t size);
// One write of up to `size` bytes at the offset of `fd`, made again when any signal cut it
// short (a break too: the bytes are on their way): the count taken (0: none, the disk is
// full), or -1.
int64_t write_some(int fd, const uint8_t* data, std::size_t size);
// Sets the offset of `fd` from the file's start, or to its end; on a device or a pipe,
// where an offset means nothing, nothing is done and `offset`, or 0 for the end, comes back.
int64_t seek_handle(int fd, int64_t offset);
int64_t seek_handle_end(int fd);
// Closes `fd`: false where the system reports that its data may be lost.
bool close_handle(int fd);

// How create_new_file makes its file.
enum class NewFile : uint8_t {
  plain,  // a new file under the name as given
  own,    // a file of the run's own: never through a link, never one of the system's devices
};
// Creates `name` as a new empty file, opened read/write: -1 with EEXIST when anything is
// there already (a link too, for an own file), which stays as it was.
int create_new_file(const std::string& name, NewFile kind);

// What open_itself gives where a link, or a FIFO that nobody writes, stands under the name.
inline constexpr int not_itself = -2;
// Opens what `name` names itself, never through a link, without waiting, and describes it
// in `look`; the caller checks it is what it wants, then calls make_blocking
// (platform/files/file_opening.h). The descriptor, `not_itself`, or -1.
int open_itself(const std::string& name, DosAccess access, FileLook& look);

// A name looked at to be deleted: what it names itself and, where the system deletes
// through a handle, the descriptor the delete goes through, so that the file looked at is
// the one that goes. The descriptor closes with the hold.
class DeletionHold {
 public:
  DeletionHold() = default;
  DeletionHold(const DeletionHold&) = delete;
  DeletionHold& operator=(const DeletionHold&) = delete;
  ~DeletionHold() { let_go(); }
  // Closes the descriptor, if there is one, through close_handle as every close, so the
  // fault seam is asked of it too. On POSIX it may be open for writing (lockable's); on
  // Windows the hold is opened for DELETE and reading only, never for writing.
  void let_go() {
    if (fd >= 0) close_handle(fd);
    fd = -1;
  }

  FileLook look;
  int fd = -1;
};
// Looks at what `name` names itself, to delete it: with `with_read`, a hold that a lock
// can be taken on where the user may read the file (platform/files/run_locks.h).
bool hold_to_delete(const std::string& name, bool with_read, DeletionHold& hold);
// The descriptor of the ordinary file `hold` looked at, for its lock: the hold's own, or
// one opened for it and kept in the hold. -1 where the file cannot be opened to be
// locked; `not_itself` where the name no longer names the file looked at.
int lockable(const std::string& name, DeletionHold& hold);
// Deletes `name`, which `hold` looked at (a link goes itself, never what it leads to).
bool delete_held(const std::string& name, DeletionHold& hold);

}  // namespace vornex
