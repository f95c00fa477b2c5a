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
// What of a bank line its question line holds: the bytes before the cut.
std::string_view question_line_text(std::string_view text);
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

// Takes the run's hold on the work files before anything touches them: the lock on the
// current folder, so that no second run uses the same work files meanwhile (error 70 when
// another run holds it); then error 70 if the open file `bank_file` is one of the work
// files, which the run would delete or write into. The bank's identity is noted for
// refuse_output_file.
void claim_work_files(int16_t bank_file);

// Error 70 when the open output file `file_number` is a work file (refuse_work_file), the
// bank the run indexed, or the ordinary file on standard output, where the final screen
// would land over the papers: whatever name, letter case or link reached it. Nothing has
// been written to it yet.
void refuse_output_file(int16_t file_number);

// Error 70 when the open file `file_number` is one of the work files (by its file
// identity, whatever name found it), or when `name`'s last part is a work file's name, in any
// folder and whether or not it exists yet (or it reaches such a file by letter case or
// through links): the run working there would delete the file at its normal end.
void refuse_work_file(int16_t file_number);
void refuse_work_file_name(std::string_view name);

// Opens `name` as records of `record_length` under `file_number` (creating it if
// missing) and returns the number of whole records plus 1, with the file left open for
// the caller as after reading it through to its end.
int32_t first_free_record(int16_t file_number, std::string_view name, int16_t record_length);

// The number of whole index records in the work index file (created empty if missing).
int32_t count_questions();

// Deletes both work files by their exact names, at the normal end. Error 53 when one is
// missing.
void delete_work_files();

}  // namespace vornex
