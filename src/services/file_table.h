// The file services' own table of open files, shared by the files that implement the
// services: the entries, their lookup by file number, the steps every open takes, and the
// error numbers of failed platform calls. Not for use outside src/services.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornex {

enum class FileKind : uint8_t {
  disk_file,
  character_device,  // the operating system reports the opened name as a device
  named_device,      // opened by a device name; has no handle
};

enum class FileMode : uint8_t { text_input, append, records };

struct OpenFile {
  int16_t file_number = 0;
  // The name it was opened by: what an error on it concerns.
  std::string name;
  int handle = -1;
  FileKind kind = FileKind::disk_file;
  FileMode mode = FileMode::records;
  // Records: the record length. Text input: the read-ahead size. Append: 1.
  int16_t record_length = 1;
  // Records: the record cursor (an int32_t record number). Text input: the file offset
  // of the buffer's first byte. Append: the offset of the next write. Offsets are held
  // in 64 bits, since files here may pass 2 GiB.
  int64_t position = 0;
  uint16_t buffer_index = 0;  // text input: bytes of the buffer consumed
  uint16_t buffer_fill = 0;   // text input: bytes the buffer holds
  bool short_read = false;    // records: the last transfer was a read that came up short
  // Append: the position is the file's end and no end-of-text mark lies within the span
  // searched on opening, so a search now would find this position again.
  bool at_clean_end = false;
  std::vector<uint8_t> buffer;
};

// The open files, the most recently opened last.
extern std::vector<OpenFile> file_table;

inline constexpr uint8_t end_of_text = 0x1A;

// The error numbers of failed platform calls, all by one mapping: the error number of a
// DOS code (61 for a full disk, else map_dos_error).
int16_t error_of_dos_code(int code);
// The error number of the last failed DOS-style call. Writes that the disk buffers could
// not put on a full disk are a partial write, reported where it comes to light.
int16_t error_of_last_dos_call();
// Raises the last failed DOS-style call's error, which concerns the file `name`.
[[noreturn]] void raise_dos_error(std::string_view name);
// As raise_dos_error, for a call on no file of its own (the disk buffers written out):
// the error concerns the file whose gathered writes the disk refused, if any.
[[noreturn]] void raise_buffers_error();
// The DOS code, and the error number, of a failed POSIX call of the run's locks, syncs and
// identities (its errno): 70 when another run holds the lock (a lock violation), else the
// DOS code the platform gives the errno, as a file call's failure.
int dos_code_of_errno(int err);
int16_t error_of_errno(int err);

OpenFile* find_file(int16_t file_number);
// Error 52 when `file_number` is not open.
OpenFile& open_file(int16_t file_number);

void close_quietly(int handle);
// Closes the handle that a failing open got and raises `number` (of a call that failed
// with `dos_code`, or 0) for the file.
[[noreturn]] void abandon_open(const OpenFile& file, int16_t number, int dos_code = 0);
[[noreturn]] void abandon_open_with_dos_error(const OpenFile& file);

// Steps common to every open: the name, the length and the number are checked and the
// entry made. The entry joins the table only once the open has succeeded, so a failed
// open leaves the number free.
OpenFile start_open(int16_t file_number, std::string_view& name, int16_t record_length,
                    FileMode mode);
void note_device_kind(OpenFile& file);
void finish_open(OpenFile&& file);

}  // namespace vornex
