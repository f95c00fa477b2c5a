#include "platform/files/dos_files.h"

#include <cerrno>
#include <cstring>

#include "platform/files/blocking_calls.h"
#include "platform/files/buffers/disk_buffers.h"
#include "platform/files/file_calls.h"
#include "platform/files/file_opening.h"
#include "platform/files/name_lookup.h"
#include "platform/files/slow_reads.h"
#include "platform/process/standard_handles.h"

namespace vornex {

int dos_open(std::string_view name, DosAccess access, DosBuffering buffering, DosNameMatch match) {
  // A held handle's name was opened before, so it holds no NUL: its reopen needs no test.
  if (access != DosAccess::read_only && buffering == DosBuffering::held_over) {
    const int kept = reopen_held(name, static_cast<int>(access));
    if (kept >= 0) return kept;
  }
  if (holds_nul(name)) return dos_fail(dos_file_not_found);
  const std::string exact(name);
  int fd = open_trusted(exact, access);
  if (fd >= 0) return take_handle(fd, name, access, buffering);
  if (fd == planted) return dos_fail(dos_sharing_violation);
  // A name not there as spelled is looked for in another case, unless the caller wants the
  // exact name. Where the file system matches letter case by its own rule (Windows'), the
  // open itself found any case there is, and the lookup finds no twin.
  if (errno != ENOENT || match == DosNameMatch::exact) return fail_on_name(errno, name);
  const auto resolved = resolve_ignoring_case(name, false);
  if (!resolved) return fail_on_name(ENOENT, name);
  fd = open_trusted(*resolved, access);
  if (fd == planted) return dos_fail(dos_sharing_violation);
  if (fd < 0) return fail_on_name(errno, name);
  return take_handle(fd, name, access, buffering);
}

int dos_open_arrived(std::string_view name, DosAccess access, DosBuffering buffering) {
  if (holds_nul(name)) return dos_fail(dos_file_not_found);
  FileLook look;
  const int fd = open_itself(std::string(name), access, look);
  if (fd == not_itself) return dos_fail(dos_sharing_violation);
  if (fd < 0) return fail_on_name(errno, name);
  if (look.kind != FileKind::ordinary || !owned_by_user(fd, look)) {
    close_handle(fd);
    return dos_fail(dos_sharing_violation);
  }
  make_blocking(fd);
  return take_handle(fd, name, access, buffering);
}

int dos_reopen_held(std::string_view name, DosAccess access) {
  return access == DosAccess::read_only ? -1 : reopen_held(name, static_cast<int>(access));
}

int dos_create_new(std::string_view name, DosBuffering buffering) {
  if (holds_nul(name)) return dos_fail(dos_file_not_found);
  const int fd = create_new_file(std::string(name), NewFile::plain);
  if (fd < 0 && errno == EEXIST) return dos_fail(dos_file_exists);
  if (fd < 0) return fail_on_name(errno, name);
  return take_handle(fd, name, DosAccess::read_write, buffering);
}

bool dos_close(int handle) {
  if (Channel* const channel = buffered_channel(handle)) {
    if (close_buffered(*channel)) return true;
    dos_fail(dos_error_of_errno(errno));
    return false;
  }
  forget_slow(handle);
  if (close_handle(handle)) return true;
  dos_fail(dos_error_of_errno(errno));
  return false;
}

int64_t dos_read(int handle, std::span<uint8_t> destination) {
  if (destination.empty()) return 0;
  int64_t count;
  if (Channel* const channel = buffered_channel(handle)) {
    count = buffered_read(*channel, destination.data(), destination.size());
  } else if (is_slow(handle)) {
    count = read_slow(handle, destination.data(), destination.size());
  } else {
    count = read_some(handle, destination.data(), destination.size());
  }
  if (count < 0) return dos_fail(dos_error_of_errno(errno));
  return count;
}

int64_t dos_read_at(int handle, int64_t offset, std::span<uint8_t> destination) {
  // The handle is looked up once for both calls.
  Channel* const channel = buffered_channel(handle);
  if (channel == nullptr) return dos_seek(handle, offset) < 0 ? -1 : dos_read(handle, destination);
  channel->offset = offset;
  if (destination.empty()) return 0;
  const int64_t count = buffered_read(*channel, destination.data(), destination.size());
  if (count < 0) return dos_fail(dos_error_of_errno(errno));
  return count;
}

namespace {

// A write that does not only continue its file's last gathered write; apart, so that the
// joined writes, most of the work files' writes, take no more than their own few steps.
[[gnu::noinline]] int64_t write_unjoined(int handle, Channel* channel,
                                         std::span<const uint8_t> source) {
  if (channel != nullptr) {
    const std::size_t taken = buffered_write(*channel, source.data(), source.size());
    // A short count tells why: a full disk, a quota or a size limit, or a device error.
    if (taken < source.size()) dos_fail(dos_error_of_errno(errno));
    return static_cast<int64_t>(taken);
  }
  std::size_t taken = 0;
  while (taken < source.size()) {
    const int64_t count = write_some(handle, source.data() + taken, source.size() - taken);
    if (count > 0) {
      taken += static_cast<std::size_t>(count);
      continue;
    }
    if (count == 0) {
      dos_fail(dos_disk_full);
      break;
    }
    dos_fail(dos_error_of_errno(errno));
    // A full disk, a quota or a size limit leaves what went out a partial write.
    if (dos_last_error() == dos_disk_full) break;
    // Any other failure after part of the data went out still leaves a partial write.
    if (taken > 0) break;
    return -1;
  }
  return static_cast<int64_t>(taken);
}

}  // namespace

int64_t dos_write(int handle, std::span<const uint8_t> source) {
  Channel* const channel = buffered_channel(handle);
  if (channel != nullptr && joined_write(*channel, source.data(), source.size())) {
    return static_cast<int64_t>(source.size());
  }
  return write_unjoined(handle, channel, source);
}

int64_t dos_write_blocks(int handle, std::span<const uint8_t> source) {
  // A block-at-a-time file's channel gathers at most one block: the one rule of every
  // write says when such a write only adds its bytes.
  return dos_write(handle, source);
}

int64_t dos_write_at(int handle, int64_t offset, std::span<const uint8_t> source) {
  // The handle is looked up once for both calls.
  Channel* const channel = buffered_channel(handle);
  if (channel == nullptr) return dos_seek(handle, offset) < 0 ? -1 : dos_write(handle, source);
  channel->offset = offset;
  if (joined_write(*channel, source.data(), source.size())) {
    return static_cast<int64_t>(source.size());
  }
  return write_unjoined(handle, channel, source);
}

uint8_t* dos_write_space(int handle, int64_t offset, std::size_t size) {
  Channel* const channel = buffered_channel(handle);
  if (channel == nullptr) return nullptr;
  channel->offset = offset;
  return joined_space(*channel, size);
}

int64_t dos_seek(int handle, int64_t offset) {
  if (Channel* const channel = buffered_channel(handle)) {
    channel->offset = offset;
    return offset;
  }
  const int64_t result = seek_handle(handle, offset);
  if (result < 0) return dos_fail(dos_error_of_errno(errno));
  return result;
}

bool dos_find_byte(int handle, int64_t from, std::size_t span, uint8_t byte, int64_t& found) {
  if (Channel* const channel = buffered_channel(handle)) {
    if (buffered_find(*channel, from, span, byte, found)) return true;
    dos_fail(dos_error_of_errno(errno));
    return false;
  }
  found = -1;
  if (dos_seek(handle, from) < 0) return false;
  std::vector<uint8_t> bytes(span);
  const int64_t count = dos_read(handle, bytes);
  if (count < 0) return false;
  const void* const mark = std::memchr(bytes.data(), byte, static_cast<std::size_t>(count));
  if (mark != nullptr) found = from + (static_cast<const uint8_t*>(mark) - bytes.data());
  return true;
}

int64_t dos_seek_end(int handle) {
  if (Channel* const channel = buffered_channel(handle)) {
    const int64_t size = channel->size();
    channel->offset = size;
    return size;
  }
  const int64_t result = seek_handle_end(handle);
  if (result < 0) return dos_fail(dos_error_of_errno(errno));
  return result;
}

int dos_device_information(int handle) {
  if (is_buffered(handle)) return 0;  // only ordinary files are buffered
  FileLook look;
  if (!look_at_handle(handle, look)) return dos_fail(dos_error_of_errno(errno));
  return look.kind == FileKind::device ? device_info_character_device : 0;
}

void dos_write_behind(int handle) {
  if (Channel* const channel = buffered_channel(handle)) channel->write_behind();
}

void dos_expect_copy_of(int handle) {
  FileLook look;
  if (look_at_handle(handle, look) && look.kind == FileKind::ordinary)
    disk_buffers().reservations.expect_writes(look.size);
}

bool dos_file_identity(int handle, FileIdentity& identity) {
  if (const Channel* const channel = buffered_channel(handle)) {
    identity = channel->disk.identity;
    return true;
  }
  return handle_identity(handle, identity);
}

bool dos_same_file(int handle, std::string_view name) {
  if (holds_nul(name)) return false;
  FileIdentity open_file;
  FileIdentity named;
  return handle_identity(handle, open_file) && identity_of_name(std::string(name), named) &&
         open_file == named;
}

bool dos_is_standard_output_file(int handle) {
  FileLook out;
  if (!look_at_handle(standard_output, out) || out.kind != FileKind::ordinary) return false;
  FileIdentity identity;
  return dos_file_identity(handle, identity) && identity == out.identity;
}

bool dos_delete(std::string_view name, DosNameMatch match) {
  if (holds_nul(name)) {
    dos_fail(dos_file_not_found);
    return false;
  }
  std::string path(name);
  DeletionHold hold;
  if (!hold_to_delete(path, false, hold)) {
    if (errno != ENOENT || match == DosNameMatch::exact) {
      fail_on_name(errno, name);
      return false;
    }
    const auto resolved = resolve_ignoring_case(name, false);
    if (!resolved || !hold_to_delete(*resolved, false, hold)) {
      fail_on_name(ENOENT, name);
      return false;
    }
    path = *resolved;
  }
  const FileLook& look = hold.look;
  if (look.kind == FileKind::folder || (look.kind == FileKind::ordinary && look.read_only)) {
    dos_fail(dos_access_denied);
    return false;
  }
  if (!release_file(look.identity)) {
    dos_fail(dos_error_of_errno(errno));
    return false;
  }
  if (!delete_held(path, hold)) {
    fail_on_name(errno, name);
    return false;
  }
  return true;
}

bool dos_release_buffers() {
  if (release_all()) return true;
  dos_fail(dos_error_of_errno(errno));
  return false;
}

}  // namespace vornex
