// Append files: texts written after what a file holds, up to its end-of-text mark, and
// put on stable storage at the end. Part of the file service (services/files.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace vornex {

void open_append(int16_t file_number, std::string_view name);
// For an append file held open: its position goes where opening it again would put it,
// on the first end-of-text mark within its last bytes or at its end. A writer that holds
// the file open between texts calls it where it would have reopened the file.
void resume_append(int16_t file_number);
// Whether an append file held open is at its end with no end-of-text mark within its last
// bytes: a text holding no mark written there leaves it so, and resume_append then leaves
// the position where it is.
bool append_end_is_clean(int16_t file_number);
// The offset at which an append file's next text goes: 0 when the file is empty up to its
// end-of-text mark, or holds nothing at all.
int64_t append_position(int16_t file_number);

void write_text(int16_t file_number, std::string_view text);
// Writes format_integer(n): every digit of a whole number.
void write_integer(int16_t file_number, int64_t n);
void end_file_line(int16_t file_number);

// Writes out what the disk buffers hold and puts every file appended to on stable
// storage, with the folder entry of each file this run created. A failure raises its
// error number, as a failed write does.
void sync_appended_files();

}  // namespace vornex
