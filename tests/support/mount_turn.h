// Turns between the tests that run the program in a file system mounted for the test,
// where the program is the Windows one under Wine. To Wine every Linux file system is drive
// Z:, of one volume serial, and the folders of two fresh mounts have the same inode
// numbers, so to the Windows program's folder lock (by volume and file index) they are one
// folder: two such tests at once would take each other for another run (70). Held across
// the test processes ctest runs at once, by a lock on a file in the build folder; nothing
// on Linux, where each mount is a device of its own.
#pragma once

namespace vornex {

class MountTurn {
 public:
  MountTurn();  // waits for the turn; throws std::system_error when the lock cannot be had
  ~MountTurn();
  MountTurn(const MountTurn&) = delete;
  MountTurn& operator=(const MountTurn&) = delete;
};

}  // namespace vornex
