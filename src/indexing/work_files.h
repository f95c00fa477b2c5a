// The two work files: fixed 80-byte question lines, and for each question the range of
// its lines as an 8-byte index record.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vornex {

inline constexpr std::string_view work_data_file_name = "KOVLAB1.DAT";
inline constexpr std::string_view work_index_file_name = "KOVLAB1.IDX";

inline constexpr int16_t question_line_length = 80;
inline constexpr int16_t index_record_length = 8;

// A bank line cut or padded with blanks to 80 bytes. A line that is UTF-8 throughout is
// cut before a character that would be split, and padded from there.
using QuestionLine = std::array<uint8_t, question_line_length>;

QuestionLine to_question_line(std::string_view text);
std::string_view text_of(const QuestionLine& line);

// Records first_record..last_record of the work data file hold the question's lines;
// an empty question has last_record = first_record - 1.
struct IndexRecord {
  int32_t first_record = 0;
  int32_t last_record = 0;
};

// On disk: two 32-bit signed little-endian fields.
using IndexRecordBytes = std::array<uint8_t, index_record_length>;
IndexRecordBytes encode_index_record(const IndexRecord& record);
IndexRecord decode_index_record(const IndexRecordBytes& bytes);

// Opens `name` as records of `record_length` under `file_number` (creating it if
// missing) and returns the number of whole records plus 1, with the file left open for
// the caller as after reading it through to its end.
int32_t first_free_record(int16_t file_number, std::string_view name, int16_t record_length);

}  // namespace vornex
