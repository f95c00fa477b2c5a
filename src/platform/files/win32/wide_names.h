// File names between the program, which holds them as UTF-8 bytes, and Windows' wide file
// calls, which take UTF-16. Both "/" and "\" separate folders; Windows is given "\". A
// name whose full form would reach MAX_PATH is given as that full form behind the
// long-name prefix ("\\?\", or "\\?\UNC\" for a share), which lifts the limit, so a bank
// deep in a synced folder opens as it would on Linux. Pure: no Windows header, built and
// tested on every platform.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vornex {

// Windows' limit for a full name without the long-name prefix, in UTF-16 units with the
// terminating NUL (MAX_PATH).
inline constexpr std::size_t windows_max_path = 260;

// The UTF-16 name Windows' wide file calls take for the program's `name`, with
// `current_folder` the process's current folder as Windows gives it (absolute: "C:\",
// "C:\Users\x", "\\server\share\dir", with or without the long-name prefix).
//
// A name shorter than MAX_PATH, and whose full form is too, goes as it is, "/" turned into
// "\": Windows itself then resolves a relative name ("bank.txt", "C:bank.txt", "\x") and
// trims it. A longer one goes as its full form, as Windows would make it: relative names
// joined to the current folder ("C:x" to it when it is on drive C, else to that drive's
// root), runs of separators as one, "." and ".." resolved (never above the drive or the
// share), a single trailing period of a folder dropped, and trailing periods and blanks
// of the last part, unless the name ends in a separator; the long-name prefix stops
// Windows from doing any of that itself. A name that already starts "\\?\" or "\\.\"
// goes as it is.
//
// None when no Windows file can have the name: bytes that are not well-formed UTF-8
// (Windows names are UTF-16, so a Latin-1 name has no counterpart), a NUL, or a ":" other
// than a drive's, which would name a hidden stream of another file rather than a file.
// The file layer reports it as "file not found", as it does a name holding a NUL on POSIX.
std::optional<std::u16string> windows_name(std::string_view name,
                                           std::u16string_view current_folder);

// A name Windows gave (a folder entry, the current folder, a file's final name) as the
// program's UTF-8 text, without the long-name prefix: "\\?\C:\x" is "C:\x" and
// "\\?\UNC\server\share" is "\\server\share". None when it holds a UTF-16 surrogate
// without its pair, which NTFS allows but no UTF-8 text can hold.
std::optional<std::string> program_name(std::u16string_view name);

}  // namespace vornex
