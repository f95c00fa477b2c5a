// File services: open files named by small file numbers, read as text lines, extended
// at their end, or addressed as fixed-length records; and deletion of the work files.
//
// Every failure raises its error number; nothing returns a failure code.
//
// This is the file service's one public header. Its parts live in files named for them:
// text input in line_reader.cpp, records in record_files.cpp, appending in
// append_files.cpp, deletion in file_deletion.cpp, and the open-file table they share in
// file_table.{h,cpp}.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/numbers.h"

namespace vornex {

void open_text_input(int16_t file_number, std::string_view name, int16_t buffer_size);
void open_append(int16_t file_number, std::string_view name);
void open_records(int16_t file_number, std::string_view name, int16_t record_length);
void close_file(int16_t file_number);
// For an append file kept open: its position goes where opening it again would put it,
// on the first end-of-text mark within its last bytes or at its end. A writer that keeps
// the file open between texts calls it where it would have reopened the file.
void resume_append(int16_t file_number);

// Text input: no line is left (the end of the file or its end-of-text mark). Records: the
// last record read came up short.
bool at_end(int16_t file_number);
int32_t current_record_number(int16_t file_number);
// Text input whose end-of-text mark ended it: how many bytes of the file follow the mark,
// never to be read as lines. 0 when the file's own end ended it, or when it is no disk
// file.
int64_t bytes_after_end_mark(int16_t file_number);
// The number of whole records in a records file, from its size.
int32_t whole_records(int16_t file_number);

// The next record (cursor + 1), or record `record`, into `destination`.
void read_record(int16_t file_number, std::span<uint8_t> destination);
void read_record(int16_t file_number, int32_t record, std::span<uint8_t> destination);
// Records `first`, `first` + 1, ... into `destination`, whole records of the file's length,
// in one transfer: the same bytes as reading them one by one. Stops before a record whose
// number no record of the file can have, and gives how many records it read (at least one:
// a first record of such a number raises the error its single read would). The cursor is
// left on the last record read.
int32_t read_records(int16_t file_number, int32_t first, std::span<uint8_t> destination);
void write_record(int16_t file_number, int32_t record, std::span<const uint8_t> source);

// The next line, without its line end. The view holds until the next call on
// `file_number` (or its close) and the next line read from any file, so a caller that
// keeps the line copies it.
std::string_view read_line_view(int16_t file_number);
void write_text(int16_t file_number, std::string_view text);
// Writes format_integer(n): every digit of a whole number.
void write_integer(int16_t file_number, int64_t n);
void end_file_line(int16_t file_number);

// Writes out what the disk buffers still hold of files closed earlier (the work files and
// the output file keep their gathered writes from one open to the next) and lets their
// handles go; call it only when no file is open. Error 61 when the disk takes less; any
// other failure raises its own error number.
void write_out_files();

// Closes every open file, most recently opened first, writes out what the disk buffers
// hold and drops the run's locks. Raises nothing: the result is the error number of the
// first failure, 0 when everything reached its file. Used by end_program.
int16_t close_all_files();

// As close_all_files, at the normal end, where a failure is still raised.
void close_run_files();

// The work files go by their exact names in the current folder, never by a match
// regardless of case. delete_work_file deletes the run's own file (open_records made it),
// only while the name still names it: 70 when another file is there, 53 when there is no
// such file. delete_work_file_if_present deletes the run's own file as delete_work_file
// does, or else what an earlier run left: an ordinary file or a link itself; 70 for a live
// run's file or anything else under the name; a missing file is no error there.
void delete_work_file(std::string_view name);
void delete_work_file_if_present(std::string_view name);

// Whether the open file `file_number` is the file that `name` names now (by its exact
// spelling): the same file on the same device, under whatever name it was opened.
bool is_same_file(int16_t file_number, std::string_view name);

// Takes the run's lock on the current folder, held until the program ends. Error 70 when
// another run holds it.
void claim_current_folder();

// Writes out what the disk buffers hold and puts every file appended to on stable
// storage, with the folder entry of each file this run created. A failure raises its
// error number, as a failed write does.
void sync_appended_files();

}  // namespace vornex
