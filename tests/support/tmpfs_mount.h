// A small tmpfs of its own for a test, so that a full disk and a read-only disk are real
// faults of a real file system. Mounting needs root; the answer says why when it fails.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "support/mount_turn.h"

namespace vornex {

// tmpfs counts its room in whole pages: a file takes as many pages as its size needs,
// and an empty file or a directory entry takes none.
inline constexpr int tmpfs_page = 4096;

struct TmpfsMount {
  std::filesystem::path point;
  bool mounted = false;
  std::unique_ptr<MountTurn> turn;  // while mounted
};

// Mounts a tmpfs with room for `pages` pages and, when `inodes` is not 0, at most that
// many inodes (its own root directory is one) on `point`, which is created if missing.
// Returns an empty text on success, else why the tmpfs could not be had (for a skip).
std::string mount_tmpfs(TmpfsMount& mount, const std::filesystem::path& point, int pages,
                        int inodes = 0);
// Makes the mounted file system read-only; the same kind of answer.
std::string remount_read_only(const TmpfsMount& mount);
// Unmounts if mounted; safe to call more than once.
void unmount_tmpfs(TmpfsMount& mount);

}  // namespace vornex
