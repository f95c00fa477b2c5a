// The bytes of the work files, as tests expect them on disk.
#pragma once

#include <cstdint>
#include <string>

#include "indexing/work_files.h"

namespace vornex {

// A question line as stored: the text cut or padded with blanks to 80 bytes.
inline std::string padded(std::string text) {
  text.resize(question_line_length, ' ');
  return text;
}

// One index record as stored: two 32-bit little-endian fields.
inline std::string index_record(int32_t first, int32_t last) {
  const IndexRecordBytes raw = encode_index_record({first, last});
  return {raw.begin(), raw.end()};
}

}  // namespace vornex
