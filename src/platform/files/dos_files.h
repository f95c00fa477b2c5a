// The old DOS file calls, on the system's own calls (platform/files/file_calls.h): open,
// create, close, read, write, move the file pointer, device information and delete. The calls on
// the run's own files are in platform/files/own_files.h, the hook before a call that may block in
// platform/files/blocking_calls.h, the system's own device names in
// platform/files/system_devices.h.
//
// Every call returns -1 (or false) on failure and leaves the DOS extended error code of
// the failure for dos_last_error() (platform/files/dos_errors.h), as DOS did. A name finds its
// file as platform/files/name_lookup.h says.
//
// Nothing waits where a break cannot end it: files are opened without waiting (a FIFO with
// no writer yet opens at once), and a read of a FIFO or a device waits in ppoll, which a
// break signal always cuts short. A call that a break cut short fails as interrupted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/blocking_calls.h"
#include "platform/files/dos_access.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_identity.h"
#include "platform/files/name_lookup.h"
#include "platform/files/own_files.h"
#include "platform/files/system_devices.h"

namespace vornex {

// Opens an existing file (function 3Dh); returns the handle. A directory is refused
// with "access denied"; a name that reaches its file through a link that another user
// planted in a shared folder (platform/files/planted_links.h), with "sharing violation", before
// the file is opened.
int dos_open(std::string_view name, DosAccess access,
             DosBuffering buffering = DosBuffering::until_close,
             DosNameMatch match = DosNameMatch::any_case);
// The handle kept for `name` (its exact bytes) and `access` since its last close, again
// open at the file's start; -1 when none is kept, which sets no error. A held handle is
// always an ordinary file's, so its device information need not be asked for again.
int dos_reopen_held(std::string_view name, DosAccess access);
// Creates a new empty file under the name as given and opens it read/write; fails with
// "file exists" (DOS code 80) when a file of that name is there, which it leaves alone.
int dos_create_new(std::string_view name, DosBuffering buffering = DosBuffering::until_close);

// Opens the file that appeared under `name` (its exact spelling) while this run was
// creating it there: never through a link, and only an ordinary file of the user's own,
// else "sharing violation". Another user's file or link that raced the create is not taken
// for the one the user asked for.
int dos_open_arrived(std::string_view name, DosAccess access,
                     DosBuffering buffering = DosBuffering::until_close);

bool dos_close(int handle);
// Writes out every buffer and closes every held handle; false at a failure.
bool dos_release_buffers();

// Reads up to destination.size() bytes at the current offset (function 3Fh): the
// count read, 0 at the end, -1 on failure.
int64_t dos_read(int handle, std::span<uint8_t> destination);
// Writes all of `source` at the current offset (function 40h) and returns the number
// of bytes taken. Fewer than source.size() means the disk (or the file size limit) is
// full; -1 is any other failure.
int64_t dos_write(int handle, std::span<const uint8_t> source);

// dos_seek to `offset`, then dos_read into `destination` if the seek succeeded (-1 if not).
int64_t dos_read_at(int handle, int64_t offset, std::span<uint8_t> destination);

// dos_write for a file that goes to the disk a block at a time (dos_write_behind): a write
// that stays inside its current block only adds its bytes.
int64_t dos_write_blocks(int handle, std::span<const uint8_t> source);

// dos_seek to `offset`, then dos_write of `source` if the seek succeeded (-1 if not).
int64_t dos_write_at(int handle, int64_t offset, std::span<const uint8_t> source);
// A write of `size` bytes at `offset` made in place: where dos_write_at of them would only
// continue what the buffered handle's file gathered, room for them, counted as written,
// which the caller fills at once, before any other file call; nullptr where it would do
// more (and then nothing was written).
uint8_t* dos_write_space(int handle, int64_t offset, std::size_t size);
// Sets the offset from the start of the file (function 42h, 00h); returns it. On a
// device or pipe the offset means nothing and the call succeeds without effect.
int64_t dos_seek(int handle, int64_t offset);
// The offset of the first `byte` among the `span` bytes from `from` (fewer at the end of
// the file), or -1 in `found`, as one read of the span would find it; the file's offset is
// left anywhere. False on failure.
bool dos_find_byte(int handle, int64_t from, std::size_t span, uint8_t byte, int64_t& found);
// Moves the offset to the end (function 42h, 02h) and returns it: the file's size.
int64_t dos_seek_end(int handle);

// Bit of the device information word for a character device.
inline constexpr int device_info_character_device = 0x80;
// The device information word (function 44h, 00h). Character special files, FIFOs
// and sockets count as character devices. Data through a POSIX handle is never
// translated, so devices need no switch to raw mode.
int dos_device_information(int handle);

// The identity of the file open as `handle`; false with errno set when it cannot be
// examined. A buffered handle answers from what its channel noted when it was opened.
bool dos_file_identity(int handle, FileIdentity& identity);

// For a file that will be put on stable storage before the run ends: what is written to it
// is handed to the disk as it goes, so the final sync has little left to wait for.
void dos_write_behind(int handle);

// The files written next take about as many bytes as the ordinary file open as `handle`
// holds (they copy it): the disk buffers may reserve blocks for them from the start
// (platform/files/buffers/block_reservations.h, expect_writes). Nothing for any other kind of file.
void dos_expect_copy_of(int handle);

// Whether the open `handle` is the file that `name` names now, by its exact spelling
// (the same file identity, so also through links); false when there is no such file.
bool dos_same_file(int handle, std::string_view name);

// Whether standard output is an ordinary file and `handle` is open on that very file (the
// same file identity), however each was named.
bool dos_is_standard_output_file(int handle);

// Deletes one file (function 41h). A file with no write permission at all is
// read-only and is refused with "access denied".
bool dos_delete(std::string_view name, DosNameMatch match = DosNameMatch::any_case);

}  // namespace vornex
