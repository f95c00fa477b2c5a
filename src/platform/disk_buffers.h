// The disk buffers under the DOS-style file calls, as DOS kept its own: for ordinary files
// opened for writing, writes are gathered in memory and go to the file in large blocks, at
// the latest when the file is closed. Files of the program's own may also keep their
// handle and their gathered writes between a close and the next open of the same name, so
// a program that opens and closes them for every record pays for neither.
//
// A channel also keeps a copy of some of its file's bytes, as the calls made them: a small
// file whole once it has been read, and a file's last bytes while
// writes continue it. Reads inside the copy ask nothing of the disk; every write keeps it
// true. This is sound because the files that keep their channels are this run's alone
// while it runs.
//
// What reaches the disk is what the calls asked for, in order. Only a write that needs
// new disk blocks can find the disk full. A growing file reserves its next blocks ahead
// of its writes, without changing its size, so that its writes can be gathered; when a
// reservation cannot be made, every file gives back the blocks it reserved, none is
// reserved again, and a write that needs new blocks goes out at once, with what its file
// gathered before it. So the disk fills at the same write and holds the same bytes as if
// every write had gone out straight away, and that write reports it. Should a
// gathered block fail later all the same (an I/O error), everything written after the
// failed byte, in this file or any other, is dropped, as if the program had stopped there.
//
// Errors are POSIX errno values; the DOS-style calls turn them into DOS codes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vornex {

// The handle of a channel kept for `name` opened with `access` (the name as the program
// gave it, the access as the caller numbers it), now open again; -1 if there is none.
int reopen_kept(std::string_view name, int access);

// Makes `fd`, just opened as `name` with `access`, a buffered channel if it is an
// ordinary file;
// `keep` says whether a close keeps it. A kept channel of the same file is written out and
// closed first; if the file is open already through another channel, both then write
// straight through. -1 with errno set if `fd` cannot be examined or the writes gathered
// for the file before could not be written out.
int buffer_handle(int fd, std::string_view name, int access, bool keep);

// A buffered handle's channel, found once for each file call; nullptr for any other
// handle.
struct Channel;
Channel* buffered_channel(int handle);
bool is_buffered(int handle);

// A close of a buffered handle: a channel that keeps is kept with its gathered writes;
// any other is written out and closed. False with errno set when its writes fell short, or
// those of a kept channel that had to be closed to make room, or the close itself failed.
bool close_buffered(Channel& channel);

// Reads at the channel's offset, from the kept copy when it holds the bytes; writes
// gathered before are seen. -1 with errno set when the disk read fails, or when gathered
// writes in the span read from the disk could not be written first.
ssize_t buffered_read(Channel& channel, uint8_t* data, std::size_t size);
// Gathers the bytes at the channel's offset. Returns how many the disk took: all of them
// unless a block written now came up short.
std::size_t buffered_write(Channel& channel, const uint8_t* data, std::size_t size);
// The offset of the first `byte` among the `span` bytes from `from` (fewer at the file's
// end), or -1 in `found`; the channel's offset is left anywhere. A search that starts
// inside a span searched before looks only past it. False with errno set when the disk
// read fails.
bool buffered_find(Channel& channel, int64_t from, std::size_t span, uint8_t byte, int64_t& found);
void buffered_seek(Channel& channel, int64_t offset);
// For a file that will be synced before the run ends: its blocks are handed to the disk
// as they go out, a megabyte at a time, so that the sync waits for little.
void buffered_write_behind(Channel& channel);
// The file's size with the gathered writes.
int64_t buffered_size(const Channel& channel);
// The file's device and inode, as they were when the channel was made.
dev_t buffered_device(const Channel& channel);
ino_t buffered_inode(const Channel& channel);

// Writes out and closes the channels of the file `st_dev`/`st_ino` (before it is deleted
// or read through another handle). False with errno set when its writes fell short.
bool release_file(dev_t device, ino_t inode);
// Writes out and closes every channel, kept or open; the first failure is the one
// reported. This is where the gathered writes of the output file reach it at the latest.
bool release_all();

}  // namespace vornex
