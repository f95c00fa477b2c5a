#include "services/line_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/files/dos_files.h"
#include "services/device_names.h"
#include "services/error_numbers.h"
#include "services/errors.h"
#include "services/file_table.h"

namespace vornex {

namespace {

constexpr uint8_t carriage_return = 0x0D;
constexpr uint8_t line_feed = 0x0A;
constexpr std::size_t longest_line = 32750;
constexpr std::size_t text_read_ahead = 32768;

// The UTF-8 byte-order mark. Editors put it at the start of a text to say it is UTF-8; it
// is no character of the text, so the bank's first line begins after it.
constexpr std::array<uint8_t, 3> utf8_mark = {0xEF, 0xBB, 0xBF};

bool starts_with_mark(const OpenFile& file, std::size_t count) {
  return std::equal(file.buffer.begin(), file.buffer.begin() + static_cast<std::ptrdiff_t>(count),
                    utf8_mark.begin());
}

// Text input whose buffer holds the file's first bytes: a UTF-8 mark there is passed over.
void pass_byte_order_mark(OpenFile& file) {
  if (file.buffer_fill >= utf8_mark.size() && starts_with_mark(file, utf8_mark.size())) {
    file.buffer_index = utf8_mark.size();
  }
}

// Text input whose first block has just been read, holding at least a byte: a UTF-8 mark
// at its start is passed over. It runs once a file, so it stands apart from `refill`,
// which runs once a block.
[[gnu::noinline, gnu::cold]] void pass_mark_of_first_block(OpenFile& file) {
  // A pipe may hand the mark over in pieces: enough is read to tell.
  while (file.buffer_fill < utf8_mark.size() && starts_with_mark(file, file.buffer_fill)) {
    const int64_t more =
        dos_read(file.handle, std::span(file.buffer).subspan(file.buffer_fill, utf8_mark.size()));
    if (more < 0) raise_dos_error(file.name);
    if (more == 0) break;
    file.buffer_fill = static_cast<uint16_t>(file.buffer_fill + more);
  }
  pass_byte_order_mark(file);
}

// Text input: reads the block after the one in the buffer. False when no byte is left.
bool read_next_block(OpenFile& file) {
  // Blocks are read one after the other and wholly used, so the handle stands where the
  // next one begins: no seek is needed.
  file.position += file.buffer_index;
  file.buffer_index = 0;
  file.buffer_fill = 0;
  const int64_t count = dos_read(file.handle, file.buffer);
  if (count < 0) raise_dos_error(file.name);
  file.buffer_fill = static_cast<uint16_t>(count);
  return count > 0;
}

// Text input: reads the next block into the buffer. False when no byte is left. Once a
// block, so out of line: the line reads around its calls stay small.
[[gnu::noinline]] bool refill(OpenFile& file) {
  // Nothing taken and nothing before: the block is the file's first (a device's, which
  // open_text_input does not read).
  const bool first = file.position == 0 && file.buffer_index == 0;
  if (!read_next_block(file)) return false;
  if (!first) return true;
  pass_mark_of_first_block(file);
  // The block was the mark alone: the text goes on in the next one, if any.
  return file.buffer_index < file.buffer_fill || read_next_block(file);
}

// The bytes that end a run of a line's characters: CR, LF and the end-of-text mark.
constexpr std::array<bool, 256> line_stops = [] {
  std::array<bool, 256> stops{};
  stops[carriage_return] = stops[line_feed] = stops[end_of_text] = true;
  return stops;
}();

// The first CR, LF or end-of-text mark in [begin, end), or end. Every byte of the bank
// passes here, so 16 bytes are compared at a time; only the end of the block goes byte by
// byte. Where the processor can gather a comparison's result into one bit a byte (SSE2),
// the first stop is that mask's lowest bit; elsewhere the comparison is a vector that the
// compiler maps onto whatever the processor has, read as two words.
const uint8_t* next_line_end(const uint8_t* begin, const uint8_t* end) {
#if defined(__SSE2__)
  // Every stop is at most 0x1A: one comparison finds the bytes that may be one, and the
  // rare other control byte (a tab) is passed by the exact test below.
  const __m128i highest_stop = _mm_set1_epi8(static_cast<char>(end_of_text));
  for (; begin + 16 <= end; begin += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    auto low = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highest_stop), bytes)));
    for (; low != 0; low &= low - 1) {
      const uint8_t* const at = begin + std::countr_zero(low);
      if (line_stops[*at]) return at;
    }
  }
#else
  using Bytes = uint8_t __attribute__((vector_size(16)));
  while (end - begin >= 16) {
    Bytes bytes;
    std::memcpy(&bytes, begin, sizeof bytes);
    const auto stops = (bytes == carriage_return) | (bytes == line_feed) | (bytes == end_of_text);
    uint64_t words[2];
    std::memcpy(words, &stops, sizeof words);
    for (int i = 0; i < 2; ++i) {
      if (words[i] == 0) continue;
      // The first byte in memory that is a stop.
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(words[i])
                                                                 : std::countl_zero(words[i]);
      return begin + i * 8 + bit / 8;
    }
    begin += 16;
  }
#endif
  while (begin != end && !line_stops[*begin]) ++begin;
  return begin;
}

// Text input: the next byte, not consumed; -1 when no byte is left.
int peek_byte(OpenFile& file) {
  if (file.buffer_index >= file.buffer_fill && !refill(file)) return -1;
  return file.buffer[file.buffer_index];
}

}  // namespace

void expect_copy_of(int16_t file_number) {
  const OpenFile& file = open_file(file_number);
  if (file.handle >= 0) dos_expect_copy_of(file.handle);
}

void open_text_input(int16_t file_number, std::string_view name, int16_t buffer_size) {
  OpenFile file = start_open(file_number, name, buffer_size, FileMode::text_input);
  const std::string_view device = device_name_of(name);
  if (device == "KYBD:") {
    file.kind = FileKind::named_device;
    finish_open(std::move(file));
    return;
  }
  if (device.starts_with("COM")) raise_file_error(error_serial_port_not_supported, name);
  if (!device.empty() || names_system_device(name)) raise_file_error(error_bad_file_mode, name);

  // Read ahead in large blocks: the lines come out the same for any block size.
  file.buffer.resize(
      std::max<std::size_t>(static_cast<std::size_t>(file.record_length), text_read_ahead));
  file.handle = dos_open(name, DosAccess::read_only);
  if (file.handle < 0) raise_dos_error(name);
  note_device_kind(file);
  // A device is read only when a line is asked for; a disk file gets its first block now.
  if (file.kind == FileKind::disk_file) {
    const int64_t count = dos_read(file.handle, file.buffer);
    if (count < 0) abandon_open_with_dos_error(file);
    file.buffer_fill = static_cast<uint16_t>(count);
    // A disk file's first read holds all of its first block, so the whole mark if any.
    pass_byte_order_mark(file);
  }
  finish_open(std::move(file));
}

namespace {

bool at_end_of(OpenFile& file) {
  switch (file.mode) {
    case FileMode::records:
      return file.short_read;
    case FileMode::append:
      raise_error(error_bad_file_mode);
    case FileMode::text_input:
      break;
  }
  if (file.kind == FileKind::named_device) raise_error(error_bad_file_mode);
  const int next = peek_byte(file);
  return next < 0 || next == end_of_text;
}

}  // namespace

bool at_end(int16_t file_number) {
  return at_end_of(open_file(file_number));
}

int64_t bytes_after_end_mark(int16_t file_number) {
  OpenFile& file = open_file(file_number);
  if (file.mode != FileMode::text_input || file.kind != FileKind::disk_file) return 0;
  if (peek_byte(file) != end_of_text) return 0;
  // The next refill seeks to its own position, so the file's end may be looked up here.
  const int64_t size = dos_seek_end(file.handle);
  if (size < 0) raise_dos_error(file.name);
  const int64_t after = size - (file.position + file.buffer_index + 1);
  return after > 0 ? after : 0;
}

namespace {

// The next line, whatever blocks it lies in (see read_line_view).
[[gnu::noinline]] std::string_view read_line_across_blocks(OpenFile& file) {
  // A line that lies in one block is answered from the block itself; one that goes on
  // in the next block, or whose CR is the block's last byte, is carried here, since the
  // next block replaces the bytes.
  static std::string carried;
  bool carrying = false;
  std::string_view line;
  bool consumed = false;
  for (;;) {
    if (peek_byte(file) < 0) break;
    // Take the run of ordinary bytes up to a line end or the end-of-text mark at once.
    const uint8_t* const begin = file.buffer.data() + file.buffer_index;
    const uint8_t* const end = file.buffer.data() + file.buffer_fill;
    const uint8_t* const stop = next_line_end(begin, end);
    const auto run = static_cast<std::size_t>(stop - begin);
    if ((carrying ? carried.size() : 0) + run > longest_line)
      raise_file_error(error_line_too_long, file.name);
    const std::string_view bytes(reinterpret_cast<const char*>(begin), run);
    if (carrying) {
      carried.append(bytes);
    } else {
      line = bytes;
    }
    file.buffer_index = static_cast<uint16_t>(file.buffer_index + run);
    consumed = consumed || run > 0;
    if (stop == end || (*stop == carriage_return && stop + 1 == end)) {
      if (!carrying) carried.assign(line);
      carrying = true;
    }
    if (stop == end) continue;  // the line goes on in the next block
    if (*stop == end_of_text) break;
    ++file.buffer_index;
    consumed = true;
    if (*stop == carriage_return && peek_byte(file) == line_feed) ++file.buffer_index;
    break;
  }
  if (!consumed) raise_file_error(error_input_past_end, file.name);
  return carrying ? std::string_view(carried) : line;
}

}  // namespace

namespace {

OpenFile& text_input_file(int16_t file_number) {
  OpenFile& file = open_file(file_number);
  // The keyboard opened by name is not read through the file services.
  if (file.mode != FileMode::text_input || file.kind == FileKind::named_device)
    raise_error(error_bad_file_mode);
  return file;
}

// The next line of a text input. Most lines end inside the block read ahead, with a byte
// after their CR: they are answered here, and every other line (one that goes on into the
// next block, an empty block, the end-of-text mark) as in read_line_across_blocks.
[[gnu::always_inline]] inline std::string_view next_line(OpenFile& file) {
  const uint8_t* const begin = file.buffer.data() + file.buffer_index;
  const uint8_t* const end = file.buffer.data() + file.buffer_fill;
  if (begin < end) {
    const uint8_t* const stop = next_line_end(begin, end);
    if (stop != end && *stop != end_of_text && stop + 1 != end) {
      const auto run = static_cast<std::size_t>(stop - begin);
      if (run > longest_line) raise_file_error(error_line_too_long, file.name);
      file.buffer_index = static_cast<uint16_t>(file.buffer_index + run + 1);
      if (*stop == carriage_return && stop[1] == line_feed) ++file.buffer_index;
      return {reinterpret_cast<const char*>(begin), run};
    }
  }
  return read_line_across_blocks(file);
}

}  // namespace

std::string_view unread_bytes(int16_t file_number) {
  OpenFile& file = text_input_file(file_number);
  if (peek_byte(file) < 0) return {};
  return {reinterpret_cast<const char*>(file.buffer.data()) + file.buffer_index,
          static_cast<std::size_t>(file.buffer_fill - file.buffer_index)};
}

std::string_view read_line_view(int16_t file_number) {
  return next_line(text_input_file(file_number));
}

namespace {

// The next line and whether it is the last (read_line_view).
[[gnu::always_inline]] inline std::string_view next_line_and_end(int16_t file_number, bool& last) {
  OpenFile& file = text_input_file(file_number);
  std::string_view line = next_line(file);
  // What at_end would say, from the byte after the line when the block holds it.
  if (file.buffer_index < file.buffer_fill) {
    last = file.buffer[file.buffer_index] == end_of_text;
    return line;
  }
  // Finding out reads the next block over the line's bytes, unless the line was carried
  // across blocks already: it is moved first.
  const auto* const at = reinterpret_cast<const uint8_t*>(line.data());
  if (!line.empty() && at >= file.buffer.data() && at < file.buffer.data() + file.buffer.size()) {
    static std::string moved;
    moved.assign(line);
    line = moved;
  }
  last = at_end_of(file);
  return line;
}

}  // namespace

std::string_view read_line_view(int16_t file_number, bool& last) {
  return next_line_and_end(file_number, last);
}

[[gnu::noinline]] std::string_view read_line_view_apart(int16_t file_number, bool& last) {
  return next_line_and_end(file_number, last);
}

}  // namespace vornex
