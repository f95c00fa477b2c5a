// File services: open files named by small file numbers, read as text lines, extended
// at their end, or addressed as fixed-length records; and deletion of the work files.
//
// Every failure raises its error number; nothing returns a failure code.
//
// This is the file service's public header: it brings in its parts, each declared in the
// header of the file that holds it (text input in line_reader.h, records in
// record_files.h, appending in append_files.h, records copied to an append file as lines
// in record_lines.h, deletion in file_deletion.h), and declares what belongs to every open
// file (files.cpp). The open-file table the parts share is
// file_table.{h,cpp}.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files/file_identity.h"
#include "services/append_files.h"
#include "services/file_deletion.h"
#include "services/line_reader.h"
#include "services/record_files.h"
#include "services/record_lines.h"

namespace vornex {

void close_file(int16_t file_number);

// Writes out what the disk buffers still hold of files closed earlier (the work files and
// the output file hold their gathered writes over from one open to the next) and lets their
// handles go; call it only when no file is open. Error 61 when the disk takes less; any
// other failure raises its own error number.
void release_disk_buffers();

// Closes every open file, most recently opened first, writes out what the disk buffers
// hold and drops the run's locks. Raises nothing: the result is the error number of the
// first failure, 0 when everything reached its file. Used by end_program.
int16_t close_all_files();

// As close_all_files, at the normal end, where a failure is still raised.
void close_run_files();

// The name the open file `file_number` was opened by.
std::string_view name_of_file(int16_t file_number);

// Whether the open file `file_number` is the file that `name` names now (by its exact
// spelling): the same file on the same device, under whatever name it was opened.
bool is_same_file(int16_t file_number, std::string_view name);

// The identity of the open file `file_number`, nothing for a named device such as "KYBD:",
// which has no file; the file's error number when the system cannot tell it.
std::optional<FileIdentity> identity_of(int16_t file_number);

// Whether standard output is an ordinary file, and the open file `file_number` is that
// very file: what the program writes there at its end would land in it.
bool is_standard_output_file(int16_t file_number);

// Takes the run's lock on the current folder, held until the program ends. Error 70 when
// another run holds it.
void claim_current_folder();

}  // namespace vornex
