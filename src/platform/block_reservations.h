// Disk blocks reserved ahead of a growing file, and their give-back. Invariant: a write
// below a channel's `allocated_end` cannot find the disk full, and before any write that
// may, every file has given back the blocks it reserved past its end, so the disk has the
// room it would have had if every write had gone out at once. Once a reservation fails
// (a disk nearly full, a quota, a file system that cannot reserve), none is made again.
// A file's give-back never makes it shorter than it is.
#pragma once

#include <cstdint>

#include "platform/disk_channels.h"

namespace vornex {

// Reserves the blocks from the file's allocated end to a step past `end`, without
// changing the file's size, once some file has passed its first step. Only a file whose
// blocks reach its end is reserved for, so holes in a sparse file stay holes.
void reserve_blocks(Channel& channel, int64_t end);
// Gives back the blocks reserved past the file's end, its gathered writes going out
// first. False with errno set when those writes fell short.
bool give_back_blocks(Channel& channel);
// Every file's reserved blocks given back, before a write that may find the disk full.
bool give_back_all_blocks();
// The files opened after this start again without reservations.
void end_reservations();
// The files written next will pass their first step, by some `bytes` of writes in all
// (a copy of a file that size): when those bytes are more than a step, growing files
// reserve their blocks from their first write on, and not only once one has passed its
// first step, which it would have written a block at a time.
void expect_writes(int64_t bytes);

}  // namespace vornex
