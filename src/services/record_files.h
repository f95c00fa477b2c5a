// Records files: fixed-length records addressed by number, the work files' form. Part of
// the file service (services/files.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
// Record `record` from `source`: made in place where its write only continues what the
// file gathered (the index records while the bank is indexed), else one write.
void write_record(int16_t file_number, int32_t record, std::span<const uint8_t> source);

namespace record_writes {
// Record `record` made in place: where writing its `length` bytes would only continue what
// the file has gathered, room for them, which the caller fills at once, before any other
// call of the file services; nullptr where the record must go by write_record. Raises what
// write_record would before any byte is written, and error 59 when `used` (the bytes the
// caller has for the record) exceeds `length`. For the writes below alone.
uint8_t* record_space(int16_t file_number, int32_t record, std::size_t length, std::size_t used);
// Copies `text` to `at` through the library's copy. A copy inlined where its length is
// known to be short becomes a tree of tests on that length, which a bank's lines of every
// length make the processor guess wrong; the library's copy does not.
void put_text(uint8_t* at, std::string_view text);
}  // namespace record_writes

// Record `record` as `text` padded with blanks to `Length` bytes (at most the file's record
// length), made in place where it can be (every bank line's record goes this way while the
// bank is indexed): all the blanks first, a fill of fixed size, then the text over them. A
// text longer than `Length` raises error 59.
template <std::size_t Length>
void write_padded_record(int16_t file_number, int32_t record, std::string_view text) {
  // The length is checked by record_space: a check here would bound the copy's size, and
  // the compiler then makes it a string instruction, slower than the library's copy.
  if (uint8_t* const at = record_writes::record_space(file_number, record, Length, text.size())) {
    std::memset(at, ' ', Length);
    record_writes::put_text(at, text);
  } else {
    std::array<uint8_t, Length> padded;
    padded.fill(' ');
    std::memcpy(padded.data(), text.data(), std::min(text.size(), Length));
    write_record(file_number, record, std::span<const uint8_t>(padded));
  }
}

}  // namespace vornex
