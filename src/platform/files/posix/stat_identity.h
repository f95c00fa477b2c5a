// (POSIX implementation files only) A file's identity as stat describes it.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "platform/files/file_identity.h"

namespace vornex {

inline FileIdentity identity_of_stat(const struct stat& st) {
  // An inode number has 64 bits at most.
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), 0};
}

}  // namespace vornex
