// Disk blocks reserved ahead of a growing file, and their give-back. Invariant: a write
// below a file's allocated end cannot find the disk full, and before any write that may,
// every file has given back the blocks it reserved past its end
// (platform/files/buffers/channel_release.h), so the disk has the room it would have had if every
// write had gone out at once. Once a reservation fails (a disk nearly full, a quota, a file system
// that cannot reserve), none is made again. A file's give-back never makes it shorter than it is.
#pragma once

#include <cstdint>

#include "platform/files/buffers/disk_file.h"

namespace vornex {

// Blocks are reserved for a growing file this far ahead of its writes, so that its writes
// are gathered in large blocks.
inline constexpr int64_t reserve_step = 1024 * 1024;

// What holds for every file's reservations: whether they are made at all, and whether they
// have begun.
struct ReservationRule {
  // Reservations are made until one fails; from then on every write that needs a new block
  // goes out at once.
  bool reserving = true;
  // Reservations begin once a file has passed its first step. A short run (a small bank, a
  // few papers) then reserves nothing at all: blocks reserved past a file's end are dear to
  // give back and make the file dear to delete, dearer than its writes going out a block at
  // a time. Every growing file reserves from then on, so that none of them gives the
  // others' reservations back at each of its new blocks.
  bool begun = false;

  // The files opened after this start again without reservations.
  void end() { begun = false; }
  // The files written next will pass their first step, by some `bytes` of writes in all (a
  // copy of a file that size): when those bytes are more than a step, growing files
  // reserve their blocks from their first write on, and not only once one has passed its
  // first step, which it would have written a block at a time.
  void expect_writes(int64_t bytes) {
    if (bytes > reserve_step) begun = true;
  }
};

// One file's reservation.
class BlockReservation {
 public:
  // Whether blocks may be reserved for the file past its end.
  bool any() const { return reserved_to_ != 0; }
  // The file reserves nothing: it goes to the disk a block at a time, or straight through.
  void stop() { allowed_ = false; }

  // Before a write that ends at `end`, past the blocks `disk` has, of a file `size` long
  // with what waits to go out: reserves the blocks from its allocated end to a step past
  // `end`, without changing its size, once some file has passed its first step. A failure
  // ends every reservation under `rule`.
  void reserve(ReservationRule& rule, DiskFile& disk, int64_t size, int64_t end);
  // Gives back the blocks reserved past the end of `disk`, nothing of which waits to go out:
  // the file then holds the blocks its writes needed and no more. errno is kept.
  void give_back(DiskFile& disk);

 private:
  // Blocks past the file's end may be reserved for it up to here (0: none are), including
  // any that a reservation which failed took before it failed.
  int64_t reserved_to_ = 0;
  bool allowed_ = true;
};

}  // namespace vornex
