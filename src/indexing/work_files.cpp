#include "indexing/work_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "indexing/file_numbers.h"
#include "platform/files/name_lookup.h"
#include "services/error_numbers.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/utf8_characters.h"

namespace vornex {

std::string_view question_line_text(std::string_view text) {
  // A UTF-8 line keeps whole characters only; the blanks make up the rest.
  return text.substr(0, utf8_cut_length(text, question_line_length));
}

QuestionLine to_question_line(std::string_view text) {
  const std::string_view stored = question_line_text(text);
  QuestionLine line;
  line.fill(' ');
  std::memcpy(line.data(), stored.data(), stored.size());
  return line;
}

std::string_view text_of(const QuestionLine& line) {
  return {reinterpret_cast<const char*>(line.data()), line.size()};
}

IndexRecordBytes encode_index_record(const IndexRecord& record) {
  IndexRecordBytes bytes{};
  const auto put = [&](int offset, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
  };
  put(0, record.first_record);
  put(4, record.last_record);
  return bytes;
}

IndexRecord decode_index_record(const IndexRecordBytes& bytes) {
  const auto get = [&](int offset) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    return static_cast<int32_t>(bits);
  };
  return IndexRecord{get(0), get(4)};
}

namespace {

bool is_work_file_name(std::string_view own) {
  return own == work_data_file_name || own == work_index_file_name;
}

// A name as a path, and a path as the program's text: the same bytes on POSIX; UTF-8 both
// ways on Windows, whose paths are wide. There a name that is no UTF-8 names no file and
// has no path, and a path that holds no UTF-16 character (a lone surrogate) no text: the
// library's conversions would throw.
std::optional<std::filesystem::path> path_of(std::string_view name) {
#ifdef _WIN32
  if (!is_utf8(name)) return std::nullopt;
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
  return std::filesystem::path(std::string(name));
#endif
}

std::string text_of(const std::filesystem::path& path) {
#ifdef _WIN32
  try {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (const std::system_error&) {
    return {};
  }
#else
  return path.native();
#endif
}

}  // namespace

namespace {

// The bank this run indexed.
std::optional<FileIdentity> bank_identity;

}  // namespace

void claim_work_files(int16_t bank_file) {
  claim_current_folder();
  refuse_work_file(bank_file);
  bank_identity = identity_of(bank_file);
}

void refuse_output_file(int16_t file_number) {
  refuse_work_file(file_number);
  if ((bank_identity && identity_of(file_number) == bank_identity) ||
      is_standard_output_file(file_number)) {
    raise_file_error(error_permission_denied, name_of_file(file_number), output_is_an_input);
  }
}

void refuse_work_file(int16_t file_number) {
  if (is_same_file(file_number, work_data_file_name) ||
      is_same_file(file_number, work_index_file_name)) {
    raise_file_error(error_permission_denied, name_of_file(file_number));
  }
}

void refuse_work_file_name(std::string_view name) {
  // Any folder's: another run may be working there, and would delete the file at its end.
  if (is_work_file_name(own_part(name))) raise_file_error(error_permission_denied, name);
  // A name that finds its file by letter case, or a link, may still end at one.
  std::error_code error;
  const std::optional<std::filesystem::path> path = path_of(name);
  if (!holds_nul(name) && path) {
    const std::filesystem::path target = std::filesystem::weakly_canonical(*path, error);
    if (!error && is_work_file_name(text_of(target.filename()))) {
      raise_file_error(error_permission_denied, name);
    }
  }
  if (const auto resolved = resolve_ignoring_case(name, false)) {
    if (is_work_file_name(own_part(*resolved))) raise_file_error(error_permission_denied, name);
  }
}

int32_t first_free_record(int16_t file_number, std::string_view name, int16_t record_length) {
  open_records(file_number, name, record_length);
  // The file's size tells where its whole records end. The read just past them comes up
  // short, which leaves the file as a read-through to its end would: the cursor on the
  // first free record, at_end true.
  // One scratch record for every call: this runs for every question of the bank.
  static std::vector<uint8_t> scratch;
  scratch.resize(static_cast<std::size_t>(record_length));
  read_record(file_number, whole_records(file_number) + 1, scratch);
  return current_record_number(file_number);
}

int32_t count_questions() {
  const int32_t question_total =
      first_free_record(work_index_file_number, work_index_file_name, index_record_length) - 1;
  close_file(work_index_file_number);
  return question_total;
}

void delete_work_files() {
  delete_work_file(work_data_file_name);
  delete_work_file(work_index_file_name);
}

}  // namespace vornex
