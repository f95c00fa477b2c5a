#include "services/file_table.h"

#include <cerrno>

#include "platform/files/dos_files.h"
#include "platform/process/signal_flags.h"
#include "services/error_numbers.h"
#include "services/errors.h"

namespace vornex {

std::vector<OpenFile> file_table;

int16_t error_of_dos_code(int code) {
  // The platform reports a disk that takes less than a write as its own code: 61 here, as
  // a write that comes up short.
  return code == dos_disk_full ? error_disk_full : map_dos_error(code);
}

int16_t error_of_last_dos_call() {
  return error_of_dos_code(dos_last_error());
}

[[noreturn]] void raise_dos_error(std::string_view name) {
  // A call that a break cut short (a wait on a FIFO, say) ends the run as the break does.
  if (break_requested) throw BreakRequested{};
  raise_file_error(error_of_last_dos_call(), name, dos_last_error());
}

[[noreturn]] void raise_buffers_error() {
  raise_dos_error(dos_failed_write_name());
}

int dos_code_of_errno(int err) {
  // A lock another run holds is a lock violation, whichever call met it.
  return err == EWOULDBLOCK ? dos_lock_violation : dos_error_of_errno(err);
}

int16_t error_of_errno(int err) {
  return error_of_dos_code(dos_code_of_errno(err));
}

OpenFile* find_file(int16_t file_number) {
  // A number is open at most once (start_open refuses it again), so the first entry found
  // is the one. The oldest entries come first: while a bank is indexed, the bank, whose
  // lines are read and tested most, was opened before the work files.
  for (OpenFile& file : file_table) {
    if (file.file_number == file_number) return &file;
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

[[noreturn]] void abandon_open(const OpenFile& file, int16_t number, int dos_code) {
  close_quietly(file.handle);
  raise_file_error(number, file.name, dos_code);
}

[[noreturn]] void abandon_open_with_dos_error(const OpenFile& file) {
  const int code = dos_last_error();
  const int16_t number = error_of_last_dos_call();
  abandon_open(file, number, code);
}

OpenFile start_open(int16_t file_number, std::string_view& name, int16_t record_length,
                    FileMode mode) {
  name = name.substr(0, 255);
  const bool wildcard = name.find('*') != name.npos || name.find('?') != name.npos;
  if (name.empty() || wildcard) raise_file_error(error_bad_file_name, name);
  if (record_length < 1) raise_error(error_argument_out_of_range);
  if (find_file(file_number) != nullptr) raise_error(error_file_already_open);
  OpenFile file;
  file.file_number = file_number;
  file.name = name;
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
