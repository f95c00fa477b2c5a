#include "platform/disk_buffers.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace vornex {

namespace {

struct Write {
  uint64_t sequence;  // order among all gathered writes of the process
  std::size_t end;    // one past its last byte in `pending`
};

}  // namespace

struct Channel {
  int fd = -1;
  std::string name;  // as the program opened it, with `access`: what a reopen finds it by
  int access = 0;
  dev_t device = 0;
  ino_t inode = 0;
  bool keep = false;    // a close keeps the channel
  bool kept = false;    // closed by the program, still open here
  bool direct = false;  // the file is open twice at once: writes go straight through
  uint64_t last_use = 0;
  int64_t offset = 0;     // where the next transfer goes
  int64_t disk_size = 0;  // the file's size on disk
  // Up to here the file has its disk blocks: writing there cannot find the disk full.
  int64_t allocated_end = 0;
  // Blocks past the file's end may be reserved for it up to here (0: none are), including
  // any that a reservation which failed took before it failed.
  int64_t reserved_to = 0;
  int64_t block = 4096;    // the file system's allocation unit
  int64_t size_limit = 0;  // the largest file this process may write
  int64_t pending_start = 0;
  std::vector<uint8_t> pending;
  std::vector<Write> writes;
  // A copy of the file's bytes at [known_start, known_start + known.size()) as the
  // program's calls made them (gathered writes included): reads inside it need no disk.
  int64_t known_start = 0;
  std::vector<uint8_t> known;
  // The bytes at [searched_from, searched_to) hold no `searched_byte`: a search of the
  // file's tail at every open looks only at what was written since the last one. Any
  // write before searched_to, and anything that drops writes, forgets it.
  int64_t searched_from = 0;
  int64_t searched_to = 0;
  uint8_t searched_byte = 0;
  // The file is synced before the run ends: what has gone out up to `handed_to` has been
  // handed to the disk's writeback already.
  bool write_behind = false;
  int64_t handed_to = 0;

  int64_t pending_end() const { return pending_start + static_cast<int64_t>(pending.size()); }
  int64_t size() const { return pending.empty() ? disk_size : std::max(disk_size, pending_end()); }
};

namespace {

// Gathered writes reach the file when this many bytes are waiting.
constexpr std::size_t block_size = 256 * 1024;
// Kept handles beyond this many are written out and closed, the least recently used first.
constexpr std::size_t most_kept = 16;
// A file no larger than this is read whole at its first read and then read from memory;
// a larger one is read as each call asks. A search of a large file's tail reads at least
// `search_window` bytes.
constexpr int64_t read_whole_up_to = 4 * 1024 * 1024;
constexpr int64_t search_window = 1024;
// The bytes at a file's end that stay known after its writes, so that a search of its tail
// at the next open asks nothing of the disk.
constexpr std::size_t tail_kept = 4096;

std::vector<Channel> channels;
// Each handle's channel, by handle, or null: every file call looks its handle up, so the
// lookup does not scan. Rebuilt whenever a channel comes or goes, which is also when the
// channels may move.
std::vector<Channel*> channel_of_handle;

void index_channels() {
  std::fill(channel_of_handle.begin(), channel_of_handle.end(), nullptr);
  for (Channel& c : channels) {
    const auto fd = static_cast<std::size_t>(c.fd);
    if (fd >= channel_of_handle.size()) channel_of_handle.resize(fd + 1, nullptr);
    channel_of_handle[fd] = &c;
  }
}

int64_t round_up(int64_t offset, int64_t block) {
  return (offset + block - 1) / block * block;
}

// Blocks are reserved for a growing file this far ahead of its writes, so that its writes
// are gathered in large blocks: a write inside its blocks cannot find the disk full.
constexpr int64_t reserve_step = 1024 * 1024;
// Reservations are made until one fails (a disk nearly full, a quota, a file system that
// cannot reserve); from then on every write that needs a new block goes out at once.
bool reserving = true;
// Reservations begin once a file has passed its first step. A short run (a small bank, a
// few papers) then reserves nothing at all: blocks reserved past a file's end are dear to
// give back and make the file dear to delete, dearer than its writes going out a block at
// a time. Every growing file reserves from then on, so that none of them gives the
// others' reservations back at each of its new blocks.
bool reservations_begun = false;

// The largest file this process may write (RLIMIT_FSIZE).
int64_t file_size_limit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_FSIZE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<int64_t>::max();
  }
  return static_cast<int64_t>(r.rlim_cur);
}
uint64_t write_sequence = 0;
uint64_t use_clock = 0;

Channel* find(int fd) {
  if (static_cast<std::size_t>(fd) >= channel_of_handle.size()) return nullptr;  // or negative
  return channel_of_handle[static_cast<std::size_t>(fd)];
}

// Drops from `c` every gathered write that came after write `failed`.
void drop_writes_after(Channel& c, uint64_t failed) {
  const auto later = std::find_if(c.writes.begin(), c.writes.end(),
                                  [failed](const Write& w) { return w.sequence > failed; });
  const std::size_t keep = later == c.writes.begin() ? 0 : (later - 1)->end;
  c.writes.erase(later, c.writes.end());
  c.pending.resize(keep);
  c.known.clear();  // the file no longer holds what the dropped writes said
  c.searched_to = c.searched_from = 0;
}

// How much a file that is synced at the end writes out before its blocks are handed to the
// disk: the sync then waits only for the last of them, and the disk writes the rest while
// the run goes on.
constexpr int64_t write_behind_step = 1024 * 1024;

// Starts the disk's writeback of what a synced file has written since the last step. It
// neither waits nor reports: a failure of the writeback is the sync's to report.
void hand_to_disk(Channel& c) {
  if (c.disk_size - c.handed_to < write_behind_step) return;
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(c.fd, c.handed_to, c.disk_size - c.handed_to, SYNC_FILE_RANGE_WRITE);
#endif
  c.handed_to = c.disk_size;
}

// Reserves the blocks from the file's allocated end to a step past `end`, without
// changing the file's size. Only a file whose blocks reach its end is reserved for, so
// holes in a sparse file stay holes.
void reserve_blocks(Channel& c, int64_t end) {
  if (!reserving || c.allocated_end < round_up(c.size(), c.block)) return;
  if (!reservations_begun && end <= reserve_step) return;
  reservations_begun = true;
  // The size limit may have been lowered since the file was opened.
  c.size_limit = file_size_limit();
  if (end > c.size_limit) return;
  const int64_t to = round_up(end + reserve_step, c.block);
  c.reserved_to = std::max(c.reserved_to, to);
  int result;
  do {
    result = ::fallocate(c.fd, FALLOC_FL_KEEP_SIZE, c.allocated_end, to - c.allocated_end);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    c.allocated_end = to;
  } else {
    reserving = false;
  }
}

// Writes the gathered bytes of `c` in one go. On a short write, the writes from the one
// that failed on are dropped here and in every other channel. `done` tells how many of the
// gathered bytes the disk took.
bool write_out(Channel& c, std::size_t* done = nullptr) {
  std::size_t written = 0;
  int error = 0;
  while (written < c.pending.size()) {
    const ssize_t n = ::pwrite(c.fd, c.pending.data() + written, c.pending.size() - written,
                               static_cast<off_t>(c.pending_start + static_cast<int64_t>(written)));
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error = n == 0 ? ENOSPC : errno;
      break;
    }
  }
  if (done != nullptr) *done = written;
  if (written > 0) {
    const int64_t end = c.pending_start + static_cast<int64_t>(written);
    c.disk_size = std::max(c.disk_size, end);
    c.allocated_end = std::max(c.allocated_end, round_up(end, c.block));
    if (c.write_behind) hand_to_disk(c);
  }
  if (error != 0) {
    const auto failed = std::find_if(c.writes.begin(), c.writes.end(),
                                     [written](const Write& w) { return w.end > written; });
    for (Channel& other : channels) {
      if (&other != &c) drop_writes_after(other, failed->sequence - 1);
    }
  }
  c.pending.clear();
  c.writes.clear();
  if (error != 0) {
    c.known.clear();
    c.searched_to = c.searched_from = 0;
    errno = error;
  }
  return error == 0;
}

// Gives back the blocks reserved past the file's end: the file then holds the blocks its
// writes needed and no more, as if each write had gone out at once. Its gathered writes go
// out first, into the blocks reserved for them; the blocks past the file's end are then
// let go by setting the file's size to what it is (a hole punched past the end is not
// given back by every file system). False with errno set when the gathered writes fell
// short.
bool give_back_blocks(Channel& c) {
  if (c.reserved_to == 0) return true;
  if (!write_out(c)) return false;
  const int error = errno;
  // Never shorter: should another program have written past this run's end all the same,
  // the blocks stay reserved rather than its bytes be cut off.
  struct stat st {};
  if (::fstat(c.fd, &st) == 0 && st.st_size == c.disk_size) {
    int result;
    do {
      result = ::ftruncate(c.fd, static_cast<off_t>(c.disk_size));
    } while (result != 0 && errno == EINTR);
  }
  errno = error;
  c.allocated_end = round_up(c.disk_size, c.block);
  c.reserved_to = 0;
  return true;
}

// Before a write that may find the disk full, every file gives its reserved blocks back,
// so that the disk has the room it would have had if every write had gone out at once.
bool give_back_all_blocks() {
  for (Channel& c : channels) {
    if (!give_back_blocks(c)) return false;
  }
  return true;
}

bool close_channel(std::size_t index) {
  const bool written = write_out(channels[index]) && give_back_blocks(channels[index]);
  int error = errno;
  // The close is where a network or FUSE file system reports writes it could not keep.
  const bool closed = ::close(channels[index].fd) == 0 || errno == EINTR;
  if (written && !closed) error = errno;
  channels.erase(channels.begin() + static_cast<std::ptrdiff_t>(index));
  index_channels();
  errno = error;
  return written && closed;
}

// False with errno set when a channel closed here lost writes.
bool limit_kept() {
  if (channels.size() <= most_kept) return true;
  bool written = true;
  int error = 0;
  std::size_t kept = 0;
  for (const Channel& c : channels) kept += c.kept ? 1 : 0;
  while (kept-- > most_kept) {
    std::size_t oldest = channels.size();
    for (std::size_t i = 0; i < channels.size(); ++i) {
      if (channels[i].kept &&
          (oldest == channels.size() || channels[i].last_use < channels[oldest].last_use)) {
        oldest = i;
      }
    }
    if (!close_channel(oldest) && written) {
      written = false;
      error = errno;
    }
  }
  if (!written) errno = error;
  return written;
}

int64_t known_end(const Channel& c) {
  return c.known_start + static_cast<int64_t>(c.known.size());
}

// Keeps the known bytes of a written file to its last `tail_kept` or so: a file's end is
// what a later open searches, and the copy must not grow with the file.
void trim_known(Channel& c) {
  if (c.known.size() <= 2 * tail_kept) return;
  const std::size_t drop = c.known.size() - tail_kept;
  c.known.erase(c.known.begin(), c.known.begin() + static_cast<std::ptrdiff_t>(drop));
  c.known_start += static_cast<int64_t>(drop);
}

// Keeps the known bytes true through a write of `size` bytes at `offset`. A write apart
// from them leaves them true as they are; one that overlaps or continues them joins them.
// Nothing becomes known by a write alone, so files that are only written (the work files
// while they are filled) copy nothing.
void note_write(Channel& c, int64_t offset, const uint8_t* data, std::size_t size) {
  const int64_t end = offset + static_cast<int64_t>(size);
  if (c.known.empty() || offset > known_end(c) || end < c.known_start) return;
  if (offset == known_end(c)) {
    c.known.insert(c.known.end(), data, data + size);
  } else if (offset >= c.known_start && end <= known_end(c)) {
    std::copy_n(data, size, c.known.begin() + (offset - c.known_start));
  } else {
    // Overlapping one end or both: the union of the two is one run of bytes.
    const int64_t start = std::min(offset, c.known_start);
    std::vector<uint8_t> merged(static_cast<std::size_t>(std::max(end, known_end(c)) - start));
    std::copy(c.known.begin(), c.known.end(), merged.begin() + (c.known_start - start));
    std::copy_n(data, size, merged.begin() + (offset - start));
    c.known.swap(merged);
    c.known_start = start;
  }
  trim_known(c);
}

// Reads from the disk the bytes around [offset, offset + wanted) into the known bytes: the
// whole file when it is small, otherwise a window from `offset`. Gathered writes in that
// span go out first. False with errno set on failure.
bool fetch_known(Channel& c, int64_t offset, int64_t wanted) {
  const int64_t size = c.size();
  const bool whole = size <= read_whole_up_to;
  const int64_t from = whole ? 0 : offset;
  const int64_t to = whole ? size : std::min(size, offset + std::max(wanted, search_window));
  if (!c.pending.empty() && to > c.pending_start && from < c.pending_end() && !write_out(c)) {
    return false;
  }
  c.known.resize(static_cast<std::size_t>(to - from));
  c.known_start = from;
  std::size_t got = 0;
  while (got < c.known.size()) {
    const ssize_t n = ::pread(c.fd, c.known.data() + got, c.known.size() - got,
                              static_cast<off_t>(from + static_cast<int64_t>(got)));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0) {
      c.known.clear();
      return false;
    } else {
      break;  // the file is shorter on disk than its size says
    }
  }
  c.known.resize(got);
  return true;
}

}  // namespace

int reopen_kept(std::string_view name, int access) {
  for (Channel& c : channels) {
    // Every open of a work file or the output asks.
    if (c.kept && c.access == access && c.name == name) {
      c.kept = false;
      c.offset = 0;
      return c.fd;
    }
  }
  return -1;
}

int buffer_handle(int fd, std::string_view name, int access, bool keep) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) return fd;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    Channel& c = channels[i];
    if (c.device != st.st_dev || c.inode != st.st_ino) continue;
    if (c.kept) {
      if (!close_channel(i)) return -1;
      break;
    }
    // Open twice at once, through two handles with offsets of their own: from now on
    // both write straight through, in the order the program writes.
    if (!write_out(c)) return -1;
    c.direct = true;
    c.known.clear();  // the other handle's writes would not be seen there
    c.searched_to = c.searched_from = 0;
    return fd;
  }
  Channel c;
  c.fd = fd;
  c.name = name;
  c.access = access;
  c.keep = keep;
  c.device = st.st_dev;
  c.inode = st.st_ino;
  c.disk_size = st.st_size;
  c.block = st.st_blksize > 0 ? st.st_blksize : 4096;
  c.size_limit = file_size_limit();
  // A file with fewer blocks than its size has holes: no write into it is taken as safe.
  if (st.st_blocks * 512 >= st.st_size) c.allocated_end = round_up(st.st_size, c.block);
  channels.push_back(std::move(c));
  index_channels();
  return fd;
}

Channel* buffered_channel(int handle) {
  return find(handle);
}

bool is_buffered(int handle) {
  return find(handle) != nullptr;
}

bool close_buffered(Channel& c) {
  if (!c.keep || c.direct) return close_channel(static_cast<std::size_t>(&c - channels.data()));
  c.kept = true;
  c.last_use = ++use_clock;
  return limit_kept();
}

ssize_t buffered_read(Channel& c, uint8_t* data, std::size_t size) {
  if (c.offset >= c.size()) return 0;  // past the end: nothing to ask the disk for
  const int64_t wanted = std::min(static_cast<int64_t>(size), c.size() - c.offset);
  const bool inside_known = c.offset >= c.known_start && c.offset + wanted <= known_end(c);
  // A small file is answered from its copy, read whole first. A large one is read where it
  // is asked, as much as is asked, straight into the caller's memory: its reads jump about
  // (a question's few lines at a time), and anything read besides would be copied for
  // nothing.
  if (!c.direct && (inside_known || c.size() <= read_whole_up_to)) {
    if (!inside_known && !fetch_known(c, c.offset, wanted)) return -1;
    if (c.offset < c.known_start || c.offset >= known_end(c)) return 0;
    const int64_t n = std::min(wanted, known_end(c) - c.offset);
    std::copy_n(c.known.begin() + (c.offset - c.known_start), n, data);
    c.offset += n;
    return static_cast<ssize_t>(n);
  }
  if (!c.pending.empty() && c.offset + static_cast<int64_t>(size) > c.pending_start &&
      !write_out(c)) {
    return -1;
  }
  ssize_t n;
  do {
    n = ::pread(c.fd, data, size, static_cast<off_t>(c.offset));
  } while (n < 0 && errno == EINTR);
  if (n > 0) c.offset += n;
  return n;
}

std::size_t buffered_write(Channel& c, const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (c.offset < c.searched_to) c.searched_to = c.searched_from = 0;
  if (!c.pending.empty() && c.offset != c.pending_end() && !write_out(c)) return 0;
  // A write past the file's blocks first reserves the next ones; when that cannot be done,
  // the write goes out at once, with no blocks reserved anywhere. A file that goes to the
  // disk a block at a time (the papers) reserves nothing: its writes go out at every block
  // either way, and blocks reserved past a file's end cost dear when they are given back
  // and when the file is deleted.
  const int64_t end = c.offset + static_cast<int64_t>(size);
  if (end > c.allocated_end && !c.direct && !c.write_behind) reserve_blocks(c, end);
  if ((end > c.allocated_end || end > c.size_limit) && !give_back_all_blocks()) return 0;
  if (!c.direct) note_write(c, c.offset, data, size);
  if (c.pending.empty()) c.pending_start = c.offset;
  const std::size_t start = c.pending.size();
  c.pending.insert(c.pending.end(), data, data + size);
  c.writes.push_back(Write{++write_sequence, c.pending.size()});
  c.offset += static_cast<int64_t>(size);
  // Only a write that needs new disk blocks (or passes the file size limit) can find the
  // disk full. It goes out now, so the disk fills at the same write, with the same bytes
  // on it, as if every write had gone out at once; the gathered writes cannot fail for
  // want of room, so when they go out does not matter.
  const bool may_fail = c.offset > c.allocated_end || c.offset > c.size_limit;
  // A file that is synced at the end holds the papers: it goes to the disk a block at a
  // time, so that a run killed at any moment loses at most its last block.
  const std::size_t gathered_at_most =
      c.write_behind ? static_cast<std::size_t>(c.block) : block_size;
  if (c.direct || may_fail || c.pending.size() >= gathered_at_most) {
    std::size_t done = 0;
    if (!write_out(c, &done)) return done > start ? done - start : 0;
  }
  return size;
}

bool buffered_find(Channel& c, int64_t from, std::size_t span, uint8_t byte, int64_t& found) {
  found = -1;
  const int64_t to = std::min(c.size(), from + static_cast<int64_t>(span));
  if (from >= to) return true;
  if (c.direct) {
    // Another handle writes the file too: its bytes are read from the disk.
    uint8_t chunk[256];
    c.offset = from;
    while (c.offset < to) {
      const int64_t start = c.offset;
      const auto want = static_cast<std::size_t>(std::min<int64_t>(sizeof chunk, to - start));
      const ssize_t n = buffered_read(c, chunk, want);
      if (n < 0) return false;
      if (n == 0) return true;
      const void* const mark = std::memchr(chunk, byte, static_cast<std::size_t>(n));
      if (mark != nullptr) {
        found = start + (static_cast<const uint8_t*>(mark) - chunk);
        return true;
      }
    }
    return true;
  }
  // What an earlier search found clean, and nothing has written into since, is skipped.
  const bool resumed = c.searched_byte == byte && c.searched_from <= from && from <= c.searched_to;
  const int64_t begin = resumed ? std::max(from, c.searched_to) : from;
  const int64_t clean_from = resumed ? c.searched_from : from;
  if (begin >= to) return true;
  if ((begin < c.known_start || to > known_end(c)) && !fetch_known(c, begin, to - begin)) {
    return false;
  }
  // The disk may hold less than the size says: only the bytes it has are searched.
  if (begin < c.known_start || begin >= known_end(c)) return true;
  const int64_t end = std::min(to, known_end(c));
  const uint8_t* const first = c.known.data() + (begin - c.known_start);
  const void* const mark = std::memchr(first, byte, static_cast<std::size_t>(end - begin));
  if (mark != nullptr) found = begin + (static_cast<const uint8_t*>(mark) - first);
  c.searched_from = clean_from;
  c.searched_to = found >= 0 ? found : end;
  c.searched_byte = byte;
  return true;
}

void buffered_write_behind(Channel& c) {
  if (c.write_behind) return;
  c.write_behind = true;
  c.handed_to = c.disk_size;
}

void buffered_seek(Channel& c, int64_t offset) {
  c.offset = offset;
}

int64_t buffered_size(const Channel& c) {
  return c.size();
}

dev_t buffered_device(const Channel& c) {
  return c.device;
}

ino_t buffered_inode(const Channel& c) {
  return c.inode;
}

bool release_file(dev_t device, ino_t inode) {
  bool written = true;
  for (std::size_t i = channels.size(); i-- > 0;) {
    Channel& c = channels[i];
    if (c.device != device || c.inode != inode) continue;
    if (c.kept) {
      written = close_channel(i) && written;
    } else {
      written = write_out(c) && written;
    }
  }
  return written;
}

bool release_all() {
  // The files opened after this start again without reservations.
  reservations_begun = false;
  bool written = true;
  int error = 0;
  while (!channels.empty()) {
    if (!close_channel(0) && written) {
      written = false;
      error = errno;
    }
  }
  if (!written) errno = error;
  return written;
}

}  // namespace vornex
