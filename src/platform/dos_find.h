// Find first and find next (functions 4Eh, 4Fh): the ordinary files of a directory that
// match a wildcard pattern, as DOS matched them, listed once at find first.
//
// Both return false on failure and leave the DOS extended error code of the failure for
// dos_last_error().
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vornex {

// One search: the ordinary files of the pattern's directory that match its last
// component, listed at find first.
struct DosFind {
  std::vector<std::string> matches;  // own names, sorted
  std::size_t next = 0;
  std::string name;  // the own name of the match found last
};

// The pattern's last component may hold "*" (any run of characters) and "?" (one
// character), matched regardless of case; a name starting with "." is matched only
// by a pattern starting with "." (such files are hidden). Without wildcards the name
// is looked up as every name is. Fails with "file not found" when nothing matches,
// "path not found" when the directory does not exist.
bool dos_find_first(std::string_view pattern, DosFind& find);
// Fails with "no more files" after the last match.
bool dos_find_next(DosFind& find);

// Whether `name` matches the wildcard `pattern` by the rules of dos_find_first.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace vornex
