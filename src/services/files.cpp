#include "services/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/dos_files.h"
#include "platform/run_locks.h"
#include "services/console.h"
#include "services/errors.h"

namespace vornex {

namespace {

enum class FileKind : uint8_t {
  disk_file,
  character_device,  // the operating system reports the opened name as a device
  named_device,      // opened by a device name; has no handle
};

enum class FileMode : uint8_t { text_input, append, records };

struct OpenFile {
  int16_t file_number = 0;
  int handle = -1;
  FileKind kind = FileKind::disk_file;
  FileMode mode = FileMode::records;
  // Records: the record length. Text input: the read-ahead size. Append: 1.
  int16_t record_length = 1;
  // Records: the record cursor (an int32_t record number). Text input: the file offset
  // of the buffer's first byte. Append: the offset of the next write. Offsets are kept
  // in 64 bits, since files here may pass 2 GiB.
  int64_t position = 0;
  uint16_t buffer_index = 0;  // text input: bytes of the buffer consumed
  uint16_t buffer_fill = 0;   // text input: bytes the buffer holds
  bool short_read = false;    // records: the last transfer was a read that came up short
  std::vector<uint8_t> buffer;
};

// The open files, the most recently opened first.
std::vector<OpenFile> file_table;

constexpr uint8_t end_of_text = 0x1A;
constexpr uint8_t carriage_return = 0x0D;
constexpr uint8_t line_feed = 0x0A;
constexpr std::size_t longest_line = 32750;
// How far from its end an append file is searched for its end-of-text mark.
constexpr int64_t append_search_span = 256;
constexpr std::size_t text_read_ahead = 32768;

constexpr std::array<std::string_view, 11> device_names = {
    "NULL:", "KYBD:", "SCRN:", "CONS:", "LPT1:", "LPT2:",
    "LPT3:", "COM1:", "COM2:", "COM3:", "COM4:",
};

// The error number of the last failed DOS-style call. Writes that the disk buffers could
// not put on a full disk are a partial write, reported where it comes to light.
int16_t error_of_last_dos_call() {
  return dos_last_error() == dos_disk_full ? 61 : map_dos_error(dos_last_error());
}

[[noreturn]] void raise_dos_error() {
  raise_error(error_of_last_dos_call());
}

// The error number of a failed POSIX call of the run's locks and syncs: 70 when another
// run holds the lock (a lock violation), else as a file call's failure.
int16_t error_of_errno(int err) {
  if (err == EWOULDBLOCK) return map_dos_error(dos_lock_violation);
  const int code = dos_error_of_errno(err);
  return code == dos_disk_full ? 61 : map_dos_error(code);
}

OpenFile* find_file(int16_t file_number) {
  for (OpenFile& file : file_table) {
    if (file.file_number == file_number) return &file;
  }
  return nullptr;
}

OpenFile& open_file(int16_t file_number) {
  OpenFile* file = find_file(file_number);
  if (file == nullptr) raise_error(52);
  return *file;
}

void remove_from_table(int16_t file_number) {
  std::erase_if(file_table,
                [file_number](const OpenFile& f) { return f.file_number == file_number; });
}

// The device that a name's first five characters name, upper-cased; empty if none.
std::string_view device_name_of(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return {};
  char head[5];
  for (std::size_t i = 0; i < 5; ++i) {
    const char c = name[i];
    head[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const auto known = std::find(device_names.begin(), device_names.end(), std::string_view(head, 5));
  return known == device_names.end() ? std::string_view{} : *known;
}

void close_quietly(int handle) {
  if (handle >= 0) dos_close(handle);
}

// Closes the handle that a failing open got and raises `number`.
[[noreturn]] void abandon_open(const OpenFile& file, int16_t number) {
  close_quietly(file.handle);
  raise_error(number);
}

[[noreturn]] void abandon_open_with_dos_error(const OpenFile& file) {
  const int16_t number = error_of_last_dos_call();
  abandon_open(file, number);
}

// Steps common to every open: the name, the length and the number are checked and the
// entry made. The entry joins the table only once the open has succeeded, so a failed
// open leaves the number free.
OpenFile start_open(int16_t file_number, std::string_view& name, int16_t record_length,
                    FileMode mode) {
  name = name.substr(0, 255);
  const bool wildcard = name.find('*') != name.npos || name.find('?') != name.npos;
  if (name.empty() || wildcard) raise_error(64);
  if (record_length < 1) raise_error(5);
  if (find_file(file_number) != nullptr) raise_error(55);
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
    file_table.insert(file_table.begin(), std::move(file));
  } catch (...) {  // no memory for the entry: the handle must not stay behind
    close_quietly(file.handle);
    throw;
  }
}

// Text input: reads the next block into the buffer. False when no byte is left.
bool refill(OpenFile& file) {
  file.position += file.buffer_index;
  file.buffer_index = 0;
  file.buffer_fill = 0;
  if (dos_seek(file.handle, file.position) < 0) raise_dos_error();
  const int64_t count = dos_read(file.handle, file.buffer);
  if (count < 0) raise_dos_error();
  file.buffer_fill = static_cast<uint16_t>(count);
  return count > 0;
}

// The bytes that end a run of a line's characters: CR, LF and the end-of-text mark.
constexpr std::array<bool, 256> line_stops = [] {
  std::array<bool, 256> stops{};
  stops[carriage_return] = stops[line_feed] = stops[end_of_text] = true;
  return stops;
}();

// The first CR, LF or end-of-text mark in [begin, end), or end.
const uint8_t* next_line_end(const uint8_t* begin, const uint8_t* end) {
  while (begin != end && !line_stops[*begin]) ++begin;
  return begin;
}

// Text input: the next byte, not consumed; -1 when no byte is left.
int peek_byte(OpenFile& file) {
  if (file.buffer_index >= file.buffer_fill && !refill(file)) return -1;
  return file.buffer[file.buffer_index];
}

// Records: the cursor set, its byte offset checked and the file's offset placed there.
void place_record(OpenFile& file, int64_t record, std::size_t length) {
  if (file.mode != FileMode::records) raise_error(54);
  if (length > static_cast<std::size_t>(file.record_length)) raise_error(59);
  // The cursor takes the number even when it is bad, unless no record number can hold it.
  if (record > std::numeric_limits<int32_t>::max()) raise_error(63);
  file.position = record;
  const int64_t offset = (record - 1) * file.record_length;
  if (record < 1 || offset > int64_t{std::numeric_limits<uint32_t>::max()}) raise_error(63);
  if (dos_seek(file.handle, offset) < 0) raise_dos_error();
}

void read_record_at(OpenFile& file, int64_t record, std::span<uint8_t> destination) {
  place_record(file, record, destination.size());
  const int64_t count = dos_read(file.handle, destination);
  if (count < 0) raise_dos_error();
  const auto got = static_cast<std::size_t>(count);
  std::fill(destination.begin() + static_cast<std::ptrdiff_t>(got), destination.end(), 0);
  file.short_read = got < destination.size();
}

// Text output, which only append files take: one write of all of `text` at the file's
// position.
void write_out(int16_t file_number, std::string_view text) {
  OpenFile& file = open_file(file_number);
  if (file.mode != FileMode::append) raise_error(54);
  if (text.empty()) return;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  const int64_t taken = dos_write(file.handle, bytes);
  if (taken < 0) raise_dos_error();
  file.position += taken;
  if (static_cast<std::size_t>(taken) < bytes.size()) {
    // On a disk file the reason counts: 61 for a full disk, a quota or the size limit, a
    // device error by its own number.
    raise_error(file.kind == FileKind::character_device ? 57 : error_of_last_dos_call());
  }
}

// Deletes what `name` matches; `missing_is_error` says whether matching nothing raises.
void delete_matching(std::string_view name, bool missing_is_error) {
  std::string pattern(name.substr(0, 256));
  if (pattern.empty()) raise_error(5);
  if (pattern.back() == '/') pattern += '*';
  DosFind find;
  if (!dos_find_first(pattern, find)) {
    if (!missing_is_error && dos_last_error() == dos_file_not_found) return;
    raise_dos_error();
  }
  const std::string directory = pattern.substr(0, pattern.rfind('/') + 1);
  do {
    if (!dos_delete(directory + find.name)) raise_dos_error();
  } while (dos_find_next(find));
}

}  // namespace

void open_text_input(int16_t file_number, std::string_view name, int16_t buffer_size) {
  OpenFile file = start_open(file_number, name, buffer_size, FileMode::text_input);
  const std::string_view device = device_name_of(name);
  if (device == "KYBD:") {
    file.kind = FileKind::named_device;
    finish_open(std::move(file));
    return;
  }
  if (device.starts_with("COM")) raise_error(244);
  if (!device.empty()) raise_error(54);

  // Read ahead in large blocks: the lines come out the same for any block size.
  file.buffer.resize(
      std::max<std::size_t>(static_cast<std::size_t>(file.record_length), text_read_ahead));
  file.handle = dos_open(name, DosAccess::read_only);
  if (file.handle < 0) raise_dos_error();
  note_device_kind(file);
  // A device is read only when a line is asked for; a disk file gets its first block now.
  if (file.kind == FileKind::disk_file) {
    const int64_t count = dos_read(file.handle, file.buffer);
    if (count < 0) abandon_open_with_dos_error(file);
    file.buffer_fill = static_cast<uint16_t>(count);
  }
  finish_open(std::move(file));
}

void open_append(int16_t file_number, std::string_view name) {
  OpenFile file = start_open(file_number, name, 1, FileMode::append);
  if (!device_name_of(name).empty()) raise_error(54);

  // The output file is this run's alone while it writes papers, so it keeps its handle
  // and its gathered writes from one open to the next, and its tail is searched in the
  // copy the disk buffers keep of it.
  constexpr DosBuffering kept = DosBuffering::kept;
  file.buffer.resize(1);
  file.handle = dos_open(name, DosAccess::read_write, kept);
  // A missing file is created as a new one: a file of that name that another program
  // created in the meantime is opened as it is, never emptied.
  bool created = false;
  for (int tries = 0; file.handle < 0 && dos_last_error() == dos_file_not_found && tries < 8;
       ++tries) {
    file.handle = dos_create_new(name, kept);
    created = file.handle >= 0;
    if (file.handle < 0 && dos_last_error() == dos_file_exists) {
      file.handle = dos_open(name, DosAccess::read_write, kept);
    }
  }
  if (file.handle < 0) raise_dos_error();
  note_device_kind(file);
  if (file.kind != FileKind::disk_file) abandon_open(file, 54);
  // One writer per file: a second run that appends to it at the same time gets 70 here,
  // before it has written anything.
  if (!lock_for_appending(file.handle, created ? name : std::string_view{})) {
    const int16_t number = error_of_errno(errno);
    abandon_open(file, number);
  }

  // Writing resumes on the first end-of-text mark within the last bytes of the file,
  // or at its end. One read of the span finds the same mark as byte-by-byte reads.
  const int64_t size = dos_seek_end(file.handle);
  if (size < 0) abandon_open_with_dos_error(file);
  const int64_t start = std::max<int64_t>(0, size - append_search_span);
  if (dos_seek(file.handle, start) < 0) abandon_open_with_dos_error(file);
  std::array<uint8_t, append_search_span> tail;  // only the bytes read are looked at
  const int64_t count = dos_read(file.handle, tail);
  if (count < 0) abandon_open_with_dos_error(file);
  const void* const mark = std::memchr(tail.data(), end_of_text, static_cast<std::size_t>(count));
  file.position =
      mark == nullptr ? size : start + (static_cast<const uint8_t*>(mark) - tail.data());
  if (dos_seek(file.handle, file.position) < 0) abandon_open_with_dos_error(file);
  finish_open(std::move(file));
}

void open_records(int16_t file_number, std::string_view name, int16_t record_length) {
  OpenFile file = start_open(file_number, name, record_length, FileMode::records);
  if (!device_name_of(name).empty()) raise_error(54);

  // Records files are the program's own work files: their handles and gathered writes
  // are kept from one open to the next.
  // They go by their exact names, never by a match regardless of case, so a user's file
  // whose name differs only in letter case is never taken for one.
  constexpr DosBuffering kept = DosBuffering::kept;
  constexpr DosNameMatch exact = DosNameMatch::exact;
  file.handle = dos_open(name, DosAccess::read_write, kept, exact);
  if (file.handle < 0 && dos_last_error() == dos_file_not_found) {
    file.handle = dos_create(name, kept);
  } else if (file.handle < 0) {
    file.handle = dos_open(name, DosAccess::write_only, kept, exact);
    if (file.handle < 0) {
      file.handle = dos_open(name, DosAccess::read_only, DosBuffering::until_close, exact);
    }
  }
  if (file.handle < 0) raise_dos_error();
  note_device_kind(file);
  if (dos_seek(file.handle, 0) < 0) abandon_open_with_dos_error(file);
  finish_open(std::move(file));
}

void close_file(int16_t file_number) {
  OpenFile* file = find_file(file_number);
  if (file == nullptr) return;
  const int handle = file->handle;
  remove_from_table(file_number);
  if (handle >= 0 && !dos_close(handle)) raise_dos_error();
}

int16_t at_end(int16_t file_number) {
  OpenFile& file = open_file(file_number);
  switch (file.mode) {
    case FileMode::records:
      return file.short_read ? true_value : false_value;
    case FileMode::append:
      raise_error(54);
    case FileMode::text_input:
      break;
  }
  if (file.kind == FileKind::named_device) raise_error(54);
  const int next = peek_byte(file);
  return next < 0 || next == end_of_text ? true_value : false_value;
}

int32_t current_record_number(int16_t file_number) {
  const OpenFile& file = open_file(file_number);
  return static_cast<int32_t>(
      std::min<int64_t>(file.position, std::numeric_limits<int32_t>::max()));
}

int32_t whole_records(int16_t file_number) {
  const OpenFile& file = open_file(file_number);
  if (file.mode != FileMode::records) raise_error(54);
  const int64_t size = dos_seek_end(file.handle);
  if (size < 0) raise_dos_error();
  return static_cast<int32_t>(
      std::min<int64_t>(size / file.record_length, std::numeric_limits<int32_t>::max() - 1));
}

void read_record(int16_t file_number, std::span<uint8_t> destination) {
  OpenFile& file = open_file(file_number);
  read_record_at(file, file.position + 1, destination);
}

void read_record(int16_t file_number, int32_t record, std::span<uint8_t> destination) {
  read_record_at(open_file(file_number), record, destination);
}

void write_record(int16_t file_number, int32_t record, std::span<const uint8_t> source) {
  OpenFile& file = open_file(file_number);
  place_record(file, record, source.size());
  const int64_t taken = dos_write(file.handle, source);
  if (taken < 0) raise_dos_error();
  if (static_cast<std::size_t>(taken) < source.size()) raise_error(error_of_last_dos_call());
  file.short_read = false;
}

std::string read_line(int16_t file_number) {
  OpenFile& file = open_file(file_number);
  // The keyboard opened by name is not read through the file services.
  if (file.mode != FileMode::text_input || file.kind == FileKind::named_device) raise_error(54);
  std::string line;
  bool consumed = false;
  for (;;) {
    if (peek_byte(file) < 0) break;
    // Take the run of ordinary bytes up to a line end or the end-of-text mark at once.
    const uint8_t* const begin = file.buffer.data() + file.buffer_index;
    const uint8_t* const end = file.buffer.data() + file.buffer_fill;
    const uint8_t* const stop = next_line_end(begin, end);
    const auto run = static_cast<std::size_t>(stop - begin);
    if (line.size() + run > longest_line) raise_error(15);
    line.append(reinterpret_cast<const char*>(begin), run);
    file.buffer_index = static_cast<uint16_t>(file.buffer_index + run);
    consumed = consumed || run > 0;
    if (stop == end) continue;  // the line goes on in the next block
    if (*stop == end_of_text) break;
    ++file.buffer_index;
    consumed = true;
    if (*stop == carriage_return && peek_byte(file) == line_feed) ++file.buffer_index;
    break;
  }
  if (!consumed) raise_error(62);
  return line;
}

void write_text(int16_t file_number, std::string_view text) {
  write_out(file_number, text);
}

void write_number(int16_t file_number, Real x) {
  open_file(file_number);  // a number not open fails before the number is formatted
  write_out(file_number, format_number(x));
}

void write_integer(int16_t file_number, int64_t n) {
  write_out(file_number, format_integer(n));
}

void end_file_line(int16_t file_number) {
  write_out(file_number, "\r\n");
}

void delete_file(std::string_view name) {
  delete_matching(name, true);
}

void delete_file_if_present(std::string_view name) {
  delete_matching(name, false);
}

void write_out_files() {
  if (!dos_release_buffers()) raise_dos_error();
}

int16_t close_all_files() {
  int16_t failure = 0;
  while (!file_table.empty()) {
    const int handle = file_table.front().handle;
    file_table.erase(file_table.begin());
    if (handle >= 0 && !dos_close(handle) && failure == 0) failure = error_of_last_dos_call();
  }
  // Whatever the disk buffers still hold goes to the files now, whatever happened above.
  if (!dos_release_buffers() && failure == 0) failure = error_of_last_dos_call();
  if (!release_run_locks() && failure == 0) failure = error_of_errno(errno);
  return failure;
}

void close_run_files() {
  const int16_t failure = close_all_files();
  if (failure != 0) raise_error(failure);
}

void delete_work_file(std::string_view name) {
  if (!dos_delete(name, DosNameMatch::exact)) raise_dos_error();
}

void delete_work_file_if_present(std::string_view name) {
  if (!dos_delete(name, DosNameMatch::exact) && dos_last_error() != dos_file_not_found) {
    raise_dos_error();
  }
}

bool is_same_file(int16_t file_number, std::string_view name) {
  const OpenFile& file = open_file(file_number);
  return file.handle >= 0 && dos_same_file(file.handle, name);
}

void claim_current_folder() {
  if (!lock_current_folder()) raise_error(error_of_errno(errno));
}

void sync_appended_files() {
  write_out_files();
  if (!sync_locked_files()) raise_error(error_of_errno(errno));
}

}  // namespace vornex
