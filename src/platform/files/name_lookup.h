// How a name finds its file: by its exact spelling first and, if there is no such file,
// by a case-insensitive match of its last component within its directory, which must be
// unique and the user's own; so names typed in any case find the files that DOS would
// have found, and never a file another user put there. Names use "/" between directories.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/path_parts.h"

namespace vornex {

// As every name is (its exact spelling, else a unique match regardless of case), or by
// its exact spelling only, for the program's own files.
enum class DosNameMatch : uint8_t { any_case, exact };

// The letter in upper case (ASCII only, as DOS compared names).
char upper(char c);

// Whether `directory` (empty: the current one) exists and is a directory.
bool directory_exists(std::string_view directory);
bool is_ordinary_file(const std::string& path);
// A name holding a NUL byte names no file.
bool holds_nul(std::string_view name);

// The DOS code of a failed call on `name`, recorded as the last failure: a missing file in
// a missing directory is a missing path. Returns -1.
int fail_on_name(int err, std::string_view name);

// The existing spelling of `name` when its last component matches exactly one entry of
// its directory regardless of case, and that entry belongs to the user running the
// program: another user's file in another case is no match.
std::optional<std::string> resolve_ignoring_case(std::string_view name, bool ordinary_files_only);

}  // namespace vornex
