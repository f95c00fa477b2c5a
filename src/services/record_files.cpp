#include "services/record_files.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/files/dos_files.h"
#include "services/device_names.h"
#include "services/error_numbers.h"
#include "services/errors.h"
#include "services/file_table.h"

namespace vornex {

namespace {

// Records: the cursor set and its byte offset checked; returns the offset.
int64_t record_offset(OpenFile& file, int64_t record, std::size_t length) {
  if (file.mode != FileMode::records) raise_file_error(error_bad_file_mode, file.name);
  if (length > static_cast<std::size_t>(file.record_length))
    raise_file_error(error_bad_record_length, file.name);
  // The cursor takes the number even when it is bad, unless no record number can hold it.
  if (record > std::numeric_limits<int32_t>::max())
    raise_file_error(error_bad_record_number, file.name);
  file.position = record;
  const int64_t offset = (record - 1) * file.record_length;
  if (record < 1 || offset > int64_t{std::numeric_limits<uint32_t>::max()})
    raise_file_error(error_bad_record_number, file.name);
  return offset;
}

void read_record_at(OpenFile& file, int64_t record, std::span<uint8_t> destination) {
  const int64_t offset = record_offset(file, record, destination.size());
  const int64_t count = dos_read_at(file.handle, offset, destination);
  if (count < 0) raise_dos_error(file.name);
  const auto got = static_cast<std::size_t>(count);
  // Bytes past the end read as zeros.
  file.short_read = got < destination.size();
  if (file.short_read) {
    std::fill(destination.begin() + static_cast<std::ptrdiff_t>(got), destination.end(), 0);
  }
}

}  // namespace

void open_records(int16_t file_number, std::string_view name, int16_t record_length) {
  OpenFile file = start_open(file_number, name, record_length, FileMode::records);
  if (!device_name_of(name).empty() || names_system_device(name))
    raise_file_error(error_bad_file_mode, name);

  // Records files are the program's own work files: their handles and gathered writes
  // are held over from one open to the next. Each is created by this run as a new file, under
  // its exact name, never through a link, and opened again only while the name still
  // names that file: whatever else another program puts there is refused.
  using enum DosBuffering;
  file.handle = dos_is_own(name) ? dos_open_own(name, held_over) : dos_create_own(name, held_over);
  if (file.handle < 0) raise_dos_error(name);
  note_device_kind(file);
  if (dos_seek(file.handle, 0) < 0) abandon_open_with_dos_error(file);
  finish_open(std::move(file));
}

int32_t current_record_number(int16_t file_number) {
  const OpenFile& file = open_file(file_number);
  return static_cast<int32_t>(
      std::min<int64_t>(file.position, std::numeric_limits<int32_t>::max()));
}

int32_t whole_records(int16_t file_number) {
  const OpenFile& file = open_file(file_number);
  if (file.mode != FileMode::records) raise_file_error(error_bad_file_mode, file.name);
  const int64_t size = dos_seek_end(file.handle);
  if (size < 0) raise_dos_error(file.name);
  return static_cast<int32_t>(
      std::min<int64_t>(size / file.record_length, std::numeric_limits<int32_t>::max() - 1));
}

void read_record(int16_t file_number, int32_t record, std::span<uint8_t> destination) {
  read_record_at(open_file(file_number), record, destination);
}

int32_t read_records(int16_t file_number, int32_t first, std::span<uint8_t> destination) {
  OpenFile& file = open_file(file_number);
  const int64_t length = file.record_length;
  const int64_t wanted = static_cast<int64_t>(destination.size()) / length;
  if (wanted <= 1 || first < 1) {
    read_record_at(file, first, destination.first(static_cast<std::size_t>(length)));
    return 1;
  }
  // Records that lie past the largest offset are left to a read of their own, which
  // raises the error.
  const int64_t last_offset = int64_t{std::numeric_limits<uint32_t>::max()};
  const int64_t placeable = (last_offset - (first - 1) * length) / length + 1;
  const int64_t count = std::clamp<int64_t>(placeable, 1, wanted);
  const std::span<uint8_t> bytes = destination.first(static_cast<std::size_t>(count * length));
  const int64_t offset = record_offset(file, first, static_cast<std::size_t>(length));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const int64_t n = got == 0 ? dos_read_at(file.handle, offset, bytes)
                               : dos_read(file.handle, bytes.subspan(got));
    if (n < 0) raise_dos_error(file.name);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  file.position = first + count - 1;
  file.short_read = got < bytes.size();
  if (file.short_read) std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got), bytes.end(), 0);
  return static_cast<int32_t>(count);
}

void write_record(int16_t file_number, int32_t record, std::span<const uint8_t> source) {
  OpenFile& file = open_file(file_number);
  const int64_t offset = record_offset(file, record, source.size());
  // Made in place where the write only continues what the file gathered.
  if (uint8_t* const at = dos_write_space(file.handle, offset, source.size())) {
    std::memcpy(at, source.data(), source.size());
    file.short_read = false;
    return;
  }
  const int64_t taken = dos_write_at(file.handle, offset, source);
  if (taken < 0) raise_dos_error(file.name);
  if (static_cast<std::size_t>(taken) < source.size()) raise_dos_error(file.name);
  file.short_read = false;
}

// Once for every line of the bank: everything it calls down to the disk buffers' gathered
// block is made one piece with it, as the compiler does not always choose to on its own.
[[gnu::flatten]] uint8_t* record_writes::record_space(int16_t file_number, int32_t record,
                                                      std::size_t length, std::size_t used) {
  OpenFile& file = open_file(file_number);
  const int64_t offset = record_offset(file, record, length);
  if (used > length) raise_error(error_bad_record_length);
  uint8_t* const at = dos_write_space(file.handle, offset, length);
  if (at != nullptr) file.short_read = false;
  return at;
}

[[gnu::noinline]] void record_writes::put_text(uint8_t* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
}

}  // namespace vornex
