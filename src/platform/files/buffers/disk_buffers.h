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
//
// This is the public header of the disk buffers, which brings in the headers of their
// parts. A channel is one object made of parts that own their fields (disk_channels): the
// file as the disk holds it (disk_file), the gathered block with the rule for when a write
// may wait (gathered_block), the block reservation (block_reservations), the cached copy of
// the file's bytes (cached_copy) and write-behind (write_behind). The channel's calls are
// made of them: a handle made a channel (channel_open), handles kept across closes
// (held_handles), the write paths (gathered_writes), their going out and the failure order
// across files (channel_flush), reads (channel_reads), the search of a file's tail
// (tail_search), and channels written out, given back and closed (channel_release).
#pragma once

#include "platform/files/buffers/channel_open.h"
#include "platform/files/buffers/channel_reads.h"
#include "platform/files/buffers/channel_release.h"
#include "platform/files/buffers/disk_channels.h"
#include "platform/files/buffers/gathered_writes.h"
#include "platform/files/buffers/held_handles.h"
#include "platform/files/buffers/tail_search.h"
