// Links that another user planted in a shared folder. In a folder that everyone may write
// to and only owners may delete from (sticky and world-writable, such as /tmp), any user
// can put a symbolic link under the name a teacher is about to type, pointing at one of
// the teacher's own files. A link there is trusted only when it belongs to the user
// running the program or to the folder's owner: the rule of the kernel's
// protected_symlinks, applied by the program itself, since many systems run with it off.
#pragma once

#include <string>

#include "platform/files/file_identity.h"

namespace vornex {

// What following `path` to its file found.
struct LinkWalk {
  bool planted = false;  // a link on the way is another user's in a shared folder
  bool found = false;    // the path reaches a file, whose identity follows
  FileIdentity file;
};

// Follows `path` component by component, as the system would, noting every link on the
// way and the file it ends at. A path that ends nowhere (a missing file) has nothing more
// to find; a path with too many links is left for the open to refuse.
LinkWalk walk_links(const std::string& path);

}  // namespace vornex
