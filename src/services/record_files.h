// Records files: fixed-length records addressed by number, the work files' form. Part of
// the file service (services/files.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vornex {

void open_records(int16_t file_number, std::string_view name, int16_t record_length);

int32_t current_record_number(int16_t file_number);
// The number of whole records in a records file, from its size.
int32_t whole_records(int16_t file_number);

// Record `record` into `destination`; the cursor is then `record`.
void read_record(int16_t file_number, int32_t record, std::span<uint8_t> destination);
// Records `first`, `first` + 1, ... into `destination`, whole records of the file's length,
// in one transfer: the same bytes as reading them one by one. Stops before a record whose
// number no record of the file can have, and gives how many records it read (at least one:
// a first record of such a number raises the error its single read would). The cursor is
// left on the last record read.
int32_t read_records(int16_t file_number, int32_t first, std::span<uint8_t> destination);
void write_record(int16_t file_number, int32_t record, std::span<const uint8_t> source);
// Record `record` made in place: where writing its `length` bytes would only continue what
// the file has gathered, room for them, which the caller fills at once, before any other
// call of the file services; nullptr where the record must go by write_record. Raises what
// write_record would before any byte is written.
uint8_t* record_space(int16_t file_number, int32_t record, std::size_t length);

}  // namespace vornex
