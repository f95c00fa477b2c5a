#include "services/append_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/dos_files.h"
#include "platform/files/run_locks.h"
#include "services/device_names.h"
#include "services/error_numbers.h"
#include "services/errors.h"
#include "services/file_table.h"
#include "services/integer_text.h"

namespace vornex {

namespace {

// How far from its end an append file is searched for its end-of-text mark.
constexpr int64_t append_search_span = 256;

// Text output, which only append files take: one write of all of `text` at the file's
// position.
void append_bytes(int16_t file_number, std::string_view text) {
  OpenFile& file = open_file(file_number);
  if (file.mode != FileMode::append) raise_file_error(error_bad_file_mode, file.name);
  if (text.empty()) return;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // Append files go to the disk a block at a time.
  const int64_t taken = dos_write_blocks(file.handle, bytes);
  if (taken < 0) raise_dos_error(file.name);
  file.position += taken;
  // Text written at the end that holds no mark keeps the end clean.
  if (file.at_clean_end && std::memchr(text.data(), end_of_text, text.size()) != nullptr) {
    file.at_clean_end = false;
  }
  if (static_cast<std::size_t>(taken) < bytes.size()) {
    // On a disk file the reason counts: 61 for a full disk, a quota or the size limit, a
    // device error by its own number.
    if (file.kind == FileKind::character_device) raise_file_error(error_device_fault, file.name);
    raise_dos_error(file.name);
  }
}

// Writing resumes on the first end-of-text mark within the last bytes of the file, or at
// its end. One read of the span finds the same mark as byte-by-byte reads. The disk
// buffers answer from the copy they hold of the file's end. `fail` raises the error of a failed
// system call.
template <typename Fail>
void find_append_end(OpenFile& file, Fail fail) {
  const int64_t size = dos_seek_end(file.handle);
  if (size < 0) fail();
  const int64_t start = std::max<int64_t>(0, size - append_search_span);
  int64_t mark = -1;
  if (!dos_find_byte(file.handle, start, append_search_span, end_of_text, mark)) fail();
  file.position = mark < 0 ? size : mark;
  file.at_clean_end = mark < 0;
  if (dos_seek(file.handle, file.position) < 0) fail();
}

}  // namespace

void open_append(int16_t file_number, std::string_view name) {
  OpenFile file = start_open(file_number, name, 1, FileMode::append);
  if (!device_name_of(name).empty() || names_system_device(name))
    raise_file_error(error_bad_file_mode, name);

  // The output file is this run's alone while it writes papers, so it holds its handle
  // and its gathered writes over from one open to the next, and its tail is searched in the
  // copy the disk buffers hold of it.
  using enum DosBuffering;
  bool created = false;
  // A handle held over since the last close is an ordinary file's: no device query.
  file.handle = dos_reopen_held(name, DosAccess::read_write);
  if (file.handle < 0) {
    file.handle = dos_open(name, DosAccess::read_write, held_over);
    // A missing file is created as a new one: a file of that name that another program
    // created in the meantime is opened as it is, never emptied, and only if it is an
    // ordinary file of the user's own, never through a link.
    for (int tries = 0; file.handle < 0 && dos_last_error() == dos_file_not_found && tries < 8;
         ++tries) {
      file.handle = dos_create_new(name, held_over);
      created = file.handle >= 0;
      if (file.handle < 0 && dos_last_error() == dos_file_exists) {
        file.handle = dos_open_arrived(name, DosAccess::read_write, held_over);
      }
    }
    if (file.handle < 0) raise_dos_error(name);
    note_device_kind(file);
    if (file.kind != FileKind::disk_file) abandon_open(file, error_bad_file_mode);
  }
  // One writer per file: a second run that appends to it at the same time gets 70 here,
  // before it has written anything.
  // The file's identity comes from the disk buffers, which noted it at the first open, so
  // a held-over handle's reopen asks nothing of the system.
  FileIdentity identity;
  if (!dos_file_identity(file.handle, identity) ||
      !lock_for_appending(file.handle, identity, created ? name : std::string_view{})) {
    const int err = errno;
    abandon_open(file, error_of_errno(err), dos_code_of_errno(err));
  }
  if (last_lock_waited()) {
    // Another run wrote the file while this one waited for it (--wait): what the disk
    // buffers took of it at the open is stale, so it is opened afresh under the lock,
    // which stays with the lock's own handle.
    // Nothing was written through the old handle, but a close the system refuses is
    // still reported, as every other close is.
    const bool closed = dos_close(file.handle);
    file.handle = -1;
    if (!closed) raise_dos_error(name);
    if (!dos_release_buffers()) raise_buffers_error();
    file.handle = dos_open(name, DosAccess::read_write, held_over);
    if (file.handle < 0) raise_dos_error(name);
  }
  // Its papers are synced before they are called saved.
  dos_write_behind(file.handle);

  find_append_end(file, [&] { abandon_open_with_dos_error(file); });
  finish_open(std::move(file));
}

void resume_append(int16_t file_number) {
  OpenFile& file = open_file(file_number);
  if (file.mode != FileMode::append) raise_file_error(error_bad_file_mode, file.name);
  if (file.at_clean_end) return;
  find_append_end(file, [&] { raise_dos_error(file.name); });
}

bool append_end_is_clean(int16_t file_number) {
  const OpenFile& file = open_file(file_number);
  if (file.mode != FileMode::append) raise_file_error(error_bad_file_mode, file.name);
  return file.at_clean_end;
}

int64_t append_position(int16_t file_number) {
  const OpenFile& file = open_file(file_number);
  if (file.mode != FileMode::append) raise_file_error(error_bad_file_mode, file.name);
  return file.position;
}

void write_text(int16_t file_number, std::string_view text) {
  append_bytes(file_number, text);
}

void write_integer(int16_t file_number, int64_t n) {
  append_bytes(file_number, format_integer(n));
}

void end_file_line(int16_t file_number) {
  append_bytes(file_number, "\r\n");
}

void sync_appended_files() {
  // What the disk buffers hold goes out first, as release_disk_buffers does.
  if (!dos_release_buffers()) raise_buffers_error();
  if (!sync_locked_files()) raise_error(error_of_errno(errno));
}

}  // namespace vornex
