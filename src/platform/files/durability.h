// Durability: what the run wrote put on stable storage before it is called saved. A file's
// data is synced (fsync); a file this run created needs its folder synced as well, or the
// name under which it was made may be lost with the data it names.
//
// Calls return false with errno set on failure.
#pragma once

#include <string_view>

namespace vornex {

// Puts the data of the file open as `fd` on stable storage.
bool sync_file(int fd);
// Puts the entry of `name`, a file this run created, on stable storage: the folder that
// holds it is synced. A folder that may be written but not read cannot be opened to be
// synced, and some file systems cannot sync a folder: their entries are left to them.
bool sync_folder_entry(std::string_view name);

}  // namespace vornex
