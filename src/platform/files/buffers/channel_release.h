// Channels written out, their reserved blocks given back, and closed. Invariant: a channel
// leaves the table only after its gathered writes went out and its reserved blocks were
// given back, and the first failure among them is the one reported.
#pragma once

#include <cstddef>

#include "platform/files/buffers/disk_channels.h"
#include "platform/files/file_identity.h"

namespace vornex {

// Gives back the blocks reserved past the channel's end, its gathered writes going out
// first. False with errno set when those writes fell short.
bool give_back_blocks(Channel& channel);
// Every file's reserved blocks given back, before a write that may find the disk full.
bool give_back_all_blocks();

// Writes out, gives back and closes the channel at `index`. False with errno set when its
// writes fell short or the close itself failed.
bool close_channel(std::size_t index);

// Writes out and closes the channels of the file `identity` (before it is deleted or read
// through another handle). False with errno set when its writes fell short.
bool release_file(FileIdentity identity);
// Writes out and closes every channel, kept or open; the first failure is the one
// reported; the files opened after it start again without reservations. This is where the
// gathered writes of the output file reach it at the latest.
bool release_all();

}  // namespace vornex
