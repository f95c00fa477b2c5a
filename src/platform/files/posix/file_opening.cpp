#include "platform/files/file_opening.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/blocking_calls.h"
#include "platform/files/planted_links.h"
#include "platform/files/posix/open_retrying.h"
#include "platform/files/posix/stat_identity.h"
#include "platform/files/slow_reads.h"

namespace vornex {

namespace {

// Opens without waiting; the wait is made by a slow handle's first read.
int open_exactly(const std::string& path, DosAccess access) {
  const int fd = open_retrying(path.c_str(), open_flags(access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                               OnBreak::ends_the_call);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  if (S_ISREG(st.st_mode) || access != DosAccess::read_only) {
    make_blocking(fd);
  } else {
    note_slow(fd);
  }
  return fd;
}

}  // namespace

int open_flags(DosAccess access) {
  switch (access) {
    case DosAccess::read_only:
      return O_RDONLY;
    case DosAccess::write_only:
      return O_WRONLY;
    case DosAccess::read_write:
      return O_RDWR;
  }
  return O_RDONLY;
}

void make_blocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

// The file opened must be the one the walk of its links found, so a link put under the name
// between the walk and the open is no way round it.
int open_trusted(const std::string& path, DosAccess access) {
  LinkWalk walk = walk_links(path);
  if (walk.planted) return planted;
  const int fd = open_exactly(path, access);
  if (fd < 0) return fd;
  // A file that appeared since the walk is walked to again. A path the walk cannot end
  // (a link of the system's own, such as /dev/stdin on a pipe) has nothing to compare.
  if (!walk.found) walk = walk_links(path);
  struct stat st {};
  if (walk.planted ||
      (walk.found && (::fstat(fd, &st) != 0 || identity_of_stat(st) != walk.file))) {
    forget_slow(fd);
    ::close(fd);
    return planted;
  }
  return fd;
}

}  // namespace vornex
