// Reads of what may keep a reader waiting for as long as the other end likes: a FIFO, a
// device, a socket or a pipe, opened for reading. Such a handle's read first waits until
// there are bytes or the end, in a wait that a break always ends, the read then failing as
// interrupted. On POSIX the handle keeps O_NONBLOCK and waits in ppoll, which a break
// signal cuts short; on Windows a pipe is looked at every 20 ms, the break request read
// between looks, and a character device is read at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornex {

// Notes `fd` as a slow handle; should that take memory that is not there, `fd` is closed
// and the exception goes on.
void note_slow(int fd);
// The handle is closed: it is no longer slow.
void forget_slow(int fd);
bool is_slow(int fd);

// Reads up to `size` bytes of the slow handle `fd` once it has bytes or its end to give:
// the count, or -1 with errno set (EINTR, recorded as cut short, when a break came first).
int64_t read_slow(int fd, uint8_t* data, std::size_t size);

}  // namespace vornex
