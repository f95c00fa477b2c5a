// Records of a records file copied to the end of an append file as lines of text, between
// a heading line and a tail (a question of a paper: its label, its stored lines and two
// empty lines). Part of the file service (services/files.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

#include "services/append_files.h"
#include "services/record_files.h"

namespace vornex {

namespace record_lines {

// Records read at a time: what a read of a large file took before it needed the disk again.
inline constexpr int32_t records_per_read = 12;
// The room kept for the heading line, and for the tail, next to the lines.
inline constexpr std::size_t heading_room = 64;
inline constexpr std::size_t tail_room = 16;

// Whether `heading` may go out with the first lines: the file is at its clean end and the
// heading fits its room.
bool heading_may_wait(int16_t file_number, std::initializer_list<std::string_view> heading);

// Text made in a block of fixed size, written with one write_text.
template <std::size_t Size>
class TextBlock {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  void add(std::string_view text) {
    std::memcpy(bytes_.data() + size_, text.data(), text.size());
    size_ += text.size();
  }
  // A record of `Length` bytes and its line end: copies of fixed size.
  template <std::size_t Length>
  void add_line(const uint8_t* record) {
    std::memcpy(bytes_.data() + size_, record, Length);
    std::memcpy(bytes_.data() + size_ + Length, "\r\n", 2);
    size_ += Length + 2;
  }
  void write_to(int16_t file_number) const { write_text(file_number, {bytes_.data(), size_}); }

 private:
  std::array<char, Size> bytes_;
  std::size_t size_ = 0;
};

}  // namespace record_lines

// Appends to the append file `file_number` the line made of the `heading` texts and CR LF
// (a heading holds no end-of-text mark, which a reopen would find), then records
// `first`..`last` of the records file `records_file`, whose records are `RecordLength`
// bytes, each as a line (the record and CR LF), then `tail`. An empty range (last =
// first - 1) gives the heading and the tail alone.
//
// The records are read a dozen at a time, and the text between two reads goes out as one
// write of the same bytes as the texts written one by one: a full disk, a size limit or a
// failing write takes as much of it as of those texts, and raises the same error. A read
// is where the copy can stop, so what lies before a read is written before it: a read that
// fails leaves the heading and the lines before it in the file, then raises. At the file's
// clean end (append_end_is_clean), the heading leaves the position where a reopen would
// put it, and goes out with the first lines; anywhere else it goes out first and the
// position is looked up again (resume_append), as a reopen between it and the lines would.
template <std::size_t RecordLength>
void append_records_as_lines(int16_t file_number, std::initializer_list<std::string_view> heading,
                             int16_t records_file, int32_t first, int32_t last,
                             std::string_view tail) {
  using namespace record_lines;
  TextBlock<heading_room + 2 + records_per_read*(RecordLength + 2) + tail_room> text;
  for (const std::string_view part : heading) text.add(part);
  text.add("\r\n");
  if (!heading_may_wait(file_number, heading)) {
    text.write_to(file_number);
    text.clear();
    resume_append(file_number);
  }
  std::array<uint8_t, records_per_read * RecordLength> records;
  for (int32_t k = first; k <= last;) {
    const int32_t wanted = std::min(last - k + 1, records_per_read);
    int32_t got = 0;
    try {
      got = read_records(records_file, k,
                         std::span(records).first(static_cast<std::size_t>(wanted) * RecordLength));
    } catch (...) {
      if (!text.empty()) text.write_to(file_number);
      throw;
    }
    for (int32_t n = 0; n < got; ++n) {
      text.template add_line<RecordLength>(records.data() + n * RecordLength);
    }
    k += got;
    if (k > last && tail.size() <= tail_room) {
      text.add(tail);
      tail = {};
    }
    text.write_to(file_number);
    text.clear();
  }
  if (first > last && tail.size() <= tail_room) {
    text.add(tail);
    tail = {};
  }
  if (!text.empty()) text.write_to(file_number);
  if (!tail.empty()) write_text(file_number, tail);
}

}  // namespace vornex
