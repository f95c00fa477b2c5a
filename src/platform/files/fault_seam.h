// The fault seam: one process-wide hook that the file calls consult at the edge where they
// make the system's writes, syncs and closes, so that a test build of the program can make
// a chosen call fail as a failing disk would, on every system, without the system's own
// calls being replaced. The program as shipped never sets it: each call then costs one
// test of a null pointer.
//
// The POSIX and the Win32 files consult it at the same points: every write of an ordinary
// file's bytes (the disk buffers' positioned writes and the straight writes of a handle
// with no buffer), every sync of a file's data (and, where the system syncs folders, of a
// folder), and every close of a descriptor that an open handed on: the file calls' own,
// the disk buffers' and the run's lock descriptors, and also those closed on the way out
// of a call that failed after its open (a handle the buffers could not take, a file that
// proved not to be the run's own or the user's, a deletion hold let go), whose result is
// never looked at. The hook is asked of closes of files open for reading as well and tells
// them apart itself; on Windows a deletion hold is opened for DELETE and reading only, so
// its close is never one of a file open for writing. Not asked are the closes, inside an
// open, of what it drops before handing a descriptor on: a folder, a file that a planted
// link led to, one it could not look at. A failed call is failed as the system would fail
// it: on POSIX with the errno the hook gives, on Windows with the Win32 error it gives as
// the last error, which the file calls then report through their usual error map.
#pragma once

namespace vornex {

enum class FaultCall : unsigned char { write, sync, close };

// A hook's answer that a write writes nothing and returns 0, as a disk with no room left
// may.
inline constexpr int fault_writes_nothing = -1;

// What a hook says of one call of `call` on the descriptor `fd`, before it is made: 0, the
// call is made; fault_writes_nothing (writes only); else the system's error code it fails
// with instead (a failed close still closes the descriptor). A hook keeps errno as it was.
using FaultHook = int (*)(FaultCall call, int fd);

// Null unless a test build installs a hook before the run starts.
inline FaultHook fault_hook = nullptr;

// The hook's answer for this call, 0 when there is no hook.
inline int fault_at(FaultCall call, int fd) {
  if (fault_hook == nullptr) [[likely]]
    return 0;
  return fault_hook(call, fd);
}

}  // namespace vornex
