// The old DOS file calls, on POSIX: open, create, close, read, write, move the file
// pointer, device information, delete, find first and find next.
//
// Every call returns -1 (or false) on failure and leaves the DOS extended error code of
// the failure for dos_last_error(), as DOS did. Names use "/" between directories. A
// name is looked up by its exact spelling first and, if there is no such file, by a
// case-insensitive match of its last component within its directory, which must be
// unique; so names typed in any case find the files that DOS would have found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornex {

// The DOS extended error codes these calls report.
inline constexpr int dos_file_not_found = 2;
inline constexpr int dos_path_not_found = 3;
inline constexpr int dos_too_many_open_files = 4;
inline constexpr int dos_access_denied = 5;
inline constexpr int dos_insufficient_memory = 8;
inline constexpr int dos_no_more_files = 18;
inline constexpr int dos_write_protected = 19;
inline constexpr int dos_general_failure = 31;
inline constexpr int dos_sharing_violation = 32;
inline constexpr int dos_lock_violation = 33;
inline constexpr int dos_file_exists = 80;
// No room left on the disk for data written earlier and held in the disk buffers (DOS's
// "insufficient disk space"). A write refused outright or in part reports a short count
// instead.
inline constexpr int dos_disk_full = 39;

// The extended error code of the last failed call; 0 before any.
int dos_last_error();

// The DOS code for a POSIX errno value. ENOENT gives "file not found"; the calls that
// take a name turn it into "path not found" when the directory part does not exist.
int dos_error_of_errno(int err);

enum class DosAccess : uint8_t { read_only, write_only, read_write };

// Writes to an ordinary file opened for writing are gathered in the disk buffers
// (platform/disk_buffers.h) and written out at the latest when it is closed, or, for the
// files that are this run's alone (the work files and the output file), kept with the
// handle until the next open of the same name, a deletion or dos_release_buffers.
// Gathered writes that the disk refuses show at a later call, as dos_disk_full.
enum class DosBuffering : uint8_t { until_close, kept };

// How a name finds its file: as every name is (its exact spelling, else a unique match
// regardless of case), or by its exact spelling only, for the program's own files.
enum class DosNameMatch : uint8_t { any_case, exact };

// Opens an existing file (function 3Dh); returns the handle. A directory is refused
// with "access denied".
int dos_open(std::string_view name, DosAccess access,
             DosBuffering buffering = DosBuffering::until_close,
             DosNameMatch match = DosNameMatch::any_case);
// Creates an empty file under the name as given, or empties an existing one, and
// opens it read/write (function 3Ch).
int dos_create(std::string_view name, DosBuffering buffering = DosBuffering::until_close);
// Creates a new empty file under the name as given and opens it read/write; fails with
// "file exists" (DOS code 80) when a file of that name is there, which it leaves alone.
int dos_create_new(std::string_view name, DosBuffering buffering = DosBuffering::until_close);
bool dos_close(int handle);
// Writes out every buffer and closes every kept handle; false at a failure.
bool dos_release_buffers();

// Reads up to destination.size() bytes at the current offset (function 3Fh): the
// count read, 0 at the end, -1 on failure.
int64_t dos_read(int handle, std::span<uint8_t> destination);
// Writes all of `source` at the current offset (function 40h) and returns the number
// of bytes taken. Fewer than source.size() means the disk (or the file size limit) is
// full; -1 is any other failure.
int64_t dos_write(int handle, std::span<const uint8_t> source);

// Sets the offset from the start of the file (function 42h, 00h); returns it. On a
// device or pipe the offset means nothing and the call succeeds without effect.
int64_t dos_seek(int handle, int64_t offset);
// Moves the offset to the end (function 42h, 02h) and returns it: the file's size.
int64_t dos_seek_end(int handle);

// Bit of the device information word for a character device.
inline constexpr int device_info_character_device = 0x80;
// The device information word (function 44h, 00h). Character special files, FIFOs
// and sockets count as character devices. Data through a POSIX handle is never
// translated, so devices need no switch to raw mode.
int dos_device_information(int handle);

// Whether the open `handle` is the file that `name` names now, by its exact spelling
// (the same device and inode, so also through links); false when there is no such file.
bool dos_same_file(int handle, std::string_view name);

// Deletes one file (function 41h). A file with no write permission at all is
// read-only and is refused with "access denied".
bool dos_delete(std::string_view name, DosNameMatch match = DosNameMatch::any_case);

// The search of find first / find next (functions 4Eh, 4Fh): the ordinary files of
// the pattern's directory that match its last component, listed at find first.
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
