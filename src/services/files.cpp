#include "services/files.h"

#include <cerrno>
#include <string>

#include "platform/files/dos_errors.h"
#include "platform/files/dos_files.h"
#include "platform/files/run_locks.h"
#include "services/errors.h"
#include "services/file_table.h"

namespace vornex {

void close_file(int16_t file_number) {
  OpenFile* file = find_file(file_number);
  if (file == nullptr) return;
  const int handle = file->handle;
  const std::string name = std::move(file->name);
  file_table.erase(file_table.begin() + (file - file_table.data()));
  if (handle >= 0 && !dos_close(handle)) raise_dos_error(name);
}

void release_disk_buffers() {
  if (!dos_release_buffers()) raise_buffers_error();
}

int16_t close_all_files() {
  int16_t failure = 0;
  // The most recently opened first.
  while (!file_table.empty()) {
    const int handle = file_table.back().handle;
    file_table.pop_back();
    if (handle >= 0 && !dos_close(handle) && failure == 0) failure = error_of_last_dos_call();
  }
  // Whatever the disk buffers still hold goes to the files now, whatever happened above.
  if (!dos_release_buffers() && failure == 0) failure = error_of_last_dos_call();
  if (!release_run_locks() && failure == 0) failure = error_of_errno(errno);
  return failure;
}

void close_run_files() {
  const int16_t failure = close_all_files();
  // A write the disk refused is the likeliest failure here, and the only one that knows
  // its file.
  if (failure != 0) raise_file_error(failure, dos_failed_write_name());
}

std::string_view name_of_file(int16_t file_number) {
  return open_file(file_number).name;
}

bool is_same_file(int16_t file_number, std::string_view name) {
  const OpenFile& file = open_file(file_number);
  return file.handle >= 0 && dos_same_file(file.handle, name);
}

std::optional<FileIdentity> identity_of(int16_t file_number) {
  const OpenFile& file = open_file(file_number);
  if (file.handle < 0) return std::nullopt;
  FileIdentity identity;
  if (!dos_file_identity(file.handle, identity)) raise_error(error_of_errno(errno));
  return identity;
}

bool is_standard_output_file(int16_t file_number) {
  const OpenFile& file = open_file(file_number);
  return file.handle >= 0 && dos_is_standard_output_file(file.handle);
}

void claim_current_folder() {
  if (!lock_current_folder()) {
    const int err = errno;
    raise_file_error(error_of_errno(err), ".", dos_code_of_errno(err));
  }
}

}  // namespace vornex
