#include "services/file_table.h"

#include <cerrno>
#include <cstring>

#include "platform/dos_files.h"
#include "services/error_numbers.h"
#include "services/errors.h"

namespace vornex {

std::vector<OpenFile> file_table;

int16_t error_of_last_dos_call() {
  return dos_last_error() == dos_disk_full ? error_disk_full : map_dos_error(dos_last_error());
}

[[noreturn]] void raise_dos_error() {
  raise_error(error_of_last_dos_call());
}

int16_t error_of_errno(int err) {
  if (err == EWOULDBLOCK) return map_dos_error(dos_lock_violation);
  const int code = dos_error_of_errno(err);
  return code == dos_disk_full ? error_disk_full : map_dos_error(code);
}

OpenFile* find_file(int16_t file_number) {
  for (auto file = file_table.rbegin(); file != file_table.rend(); ++file) {
    if (file->file_number == file_number) return &*file;
  }
  return nullptr;
}

OpenFile& open_file(int16_t file_number) {
  OpenFile* file = find_file(file_number);
  if (file == nullptr) raise_error(error_file_not_open);
  return *file;
}

void close_quietly(int handle) {
  if (handle >= 0) dos_close(handle);
}

[[noreturn]] void abandon_open(const OpenFile& file, int16_t number) {
  close_quietly(file.handle);
  raise_error(number);
}

[[noreturn]] void abandon_open_with_dos_error(const OpenFile& file) {
  const int16_t number = error_of_last_dos_call();
  abandon_open(file, number);
}

namespace {

// The last few names of 4 to 16 bytes that passed the name test. The test depends on the
// bytes alone, and the work files and the output are opened under the same names again
// and again: a name seen before is known by two loads a side.
struct CheckedName {
  std::size_t size = 0;  // 0: an empty slot
  char bytes[16] = {};
};
CheckedName checked_names[4];
std::size_t next_checked = 0;

bool same_short_bytes(const char* a, const char* b, std::size_t size) {
  if (size >= 8) {
    uint64_t a0, b0, a1, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&a1, a + size - 8, 8);
    std::memcpy(&b1, b + size - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  uint32_t a0, b0, a1, b1;
  std::memcpy(&a0, a, 4);
  std::memcpy(&b0, b, 4);
  std::memcpy(&a1, a + size - 4, 4);
  std::memcpy(&b1, b + size - 4, 4);
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

bool checked_before(std::string_view name) {
  if (name.size() < 4 || name.size() > 16) return false;
  for (const CheckedName& checked : checked_names) {
    if (checked.size == name.size() && same_short_bytes(checked.bytes, name.data(), name.size()))
      return true;
  }
  return false;
}

void remember_checked(std::string_view name) {
  if (name.size() < 4 || name.size() > 16) return;
  CheckedName& slot = checked_names[next_checked];
  next_checked = (next_checked + 1) % std::size(checked_names);
  slot.size = name.size();
  std::memcpy(slot.bytes, name.data(), name.size());
}

}  // namespace

OpenFile start_open(int16_t file_number, std::string_view& name, int16_t record_length,
                    FileMode mode) {
  name = name.substr(0, 255);
  if (!checked_before(name)) {
    const bool wildcard = name.find('*') != name.npos || name.find('?') != name.npos;
    if (name.empty() || wildcard) raise_error(error_bad_file_name);
    remember_checked(name);
  }
  if (record_length < 1) raise_error(error_argument_out_of_range);
  if (find_file(file_number) != nullptr) raise_error(error_file_already_open);
  OpenFile file;
  file.file_number = file_number;
  file.mode = mode;
  file.record_length = record_length;
  return file;
}

void note_device_kind(OpenFile& file) {
  const int info = dos_device_information(file.handle);
  if (info < 0) abandon_open_with_dos_error(file);
  if (info & device_info_character_device) file.kind = FileKind::character_device;
}

void finish_open(OpenFile&& file) {
  try {
    file_table.push_back(std::move(file));
  } catch (...) {  // no memory for the entry: the handle must not stay behind
    close_quietly(file.handle);
    throw;
  }
}

}  // namespace vornex
