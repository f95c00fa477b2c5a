#include "support/tmpfs_mount.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vornex {

std::string mount_tmpfs(TmpfsMount& mount, const std::filesystem::path& point, int pages,
                        int inodes) {
  if (::geteuid() != 0) return "mounting a tmpfs needs root; run the tests as root (CI does)";
  std::error_code ignored;
  std::filesystem::create_directories(point, ignored);
  mount.turn = std::make_unique<MountTurn>();
  std::string options = "size=" + std::to_string(pages * tmpfs_page) + ",mode=0777";
  if (inodes > 0) options += ",nr_inodes=" + std::to_string(inodes);
  if (::mount("tmpfs", point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    const int error = errno;
    mount.turn.reset();
    return "cannot mount a tmpfs on " + point.string() + ": " + std::strerror(error);
  }
  mount.point = point;
  mount.mounted = true;
  return {};
}

std::string remount_read_only(const TmpfsMount& mount) {
  if (::mount("tmpfs", mount.point.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
              nullptr) != 0) {
    return "cannot remount " + mount.point.string() + " read-only: " + std::strerror(errno);
  }
  return {};
}

void unmount_tmpfs(TmpfsMount& mount) {
  if (!mount.mounted) return;
  // A child that still holds a file there must not keep the mount alive after the test.
  if (::umount(mount.point.c_str()) != 0) ::umount2(mount.point.c_str(), MNT_DETACH);
  mount.mounted = false;
  mount.turn.reset();
}

}  // namespace vornex
