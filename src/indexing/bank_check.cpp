#include "indexing/bank_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "indexing/bank_lines.h"
#include "indexing/file_numbers.h"
#include "indexing/text_damage.h"
#include "indexing/work_files.h"
#include "platform/process/standard_handles.h"
#include "platform/process/text_output.h"
#include "services/blank_text.h"
#include "services/error_numbers.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/utf8_characters.h"

namespace vornex {

namespace {

// The read-ahead a run opens the bank with.
constexpr int16_t bank_buffer_size = 128;
// The most of a lost text a finding quotes.
constexpr std::size_t longest_quote = 40;

struct Finding {
  int64_t line;
  std::string message;
};

// The check in progress: the body runs under the error trap, which takes no arguments.
struct Check {
  std::string name;
  std::vector<Finding> findings;
  std::vector<int64_t> not_utf8;  // lines that are not UTF-8
  bool holds_utf8 = false;        // a line holds UTF-8 characters of several bytes
  bool c1_bytes = false;          // a line that is not UTF-8 holds bytes 0x80 to 0x9F
  bool utf16 = false;             // the first bytes are UTF-16's
  NumberedStarts numbered;
  int64_t lines = 0;  // lines read so far
  int64_t questions = 0;
  int64_t empty_questions = 0;
};

Check the_check;

std::string plural(int64_t n, std::string_view one) {
  std::string text = std::to_string(n) + " " + std::string(one);
  if (n != 1) text += 's';
  return text;
}

// A lost text as a finding shows it: quoted, without its trailing blanks, and cut short.
std::string quoted(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string q = "\"";
  q += text.substr(0, longest_quote);
  q += text.size() > longest_quote ? "...\"" : "\"";
  return q;
}

bool only_blanks(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

void add(int64_t line, std::string message) {
  the_check.findings.push_back({line, std::move(message)});
}

// What a run makes of a line, the last line read: what the 80-byte cut does to it (a line
// whose first 80 bytes are blank counts as a blank line; a longer one loses what lies past
// its cut), what a word processor left in it, and whether it is UTF-8.
void look_at_line(const BankLine& line) {
  const int64_t n = the_check.lines;
  const std::string_view text = line.text;
  const bool blank = line.blank;
  const bool last = line.last;
  // Most lines are ASCII, which is UTF-8 throughout: only the others are looked at character
  // by character.
  const bool ascii = std::none_of(text.begin(), text.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  const bool utf8 = ascii || is_utf8(text);
  const std::size_t stored = line.cut.size();
  const std::string_view lost = text.substr(stored);
  if (blank && !only_blanks(text)) {
    add(n, std::string("its first ") + std::to_string(question_line_length) +
               " bytes are blank, so it counts as a blank line" +
               (last ? " and, as the last line, is dropped" : " and closes the question") +
               "; lost: " + quoted(lost));
  } else if (!only_blanks(lost)) {
    add(n, "line of " + std::to_string(text.size()) + " bytes cut to its first " +
               std::to_string(stored) + "; lost: " + quoted(lost));
  }
  if (!blank) {
    // What a word processor leaves: white space that shows nothing, control bytes.
    if (const std::string white = invisible_white_space(text, utf8); !white.empty()) {
      add(n, "looks blank but holds " + white + ": it does not close the question");
    } else if (const auto control = first_control_byte(line.cut, utf8)) {
      add(n, "holds " + control_byte_name(control->byte) + " at column " +
                 std::to_string(control->column) + ": it goes into the papers as it is");
    }
  }
  if (!utf8) {
    the_check.not_utf8.push_back(n);
    if (std::any_of(text.begin(), text.end(), [](char c) {
          const auto byte = static_cast<unsigned char>(c);
          return byte >= 0x80 && byte <= 0x9F;
        })) {
      the_check.c1_bytes = true;
    }
  } else if (!ascii) {
    the_check.holds_utf8 = true;
  }
}

// What the check does with the bank's questions (indexing/bank_lines.h), read as the
// indexer reads them: every line is looked at and counted, the first line of each question
// and its later lines are noted for the numbered starts, and the questions and empty
// questions are counted.
class QuestionsChecked {
 public:
  void begin_question() { question_lines_ = 0; }
  void take_blank_line(const BankLine& line) { take_line(line); }
  void take_line(const BankLine& line) {
    Check& c = the_check;
    ++c.lines;
    look_at_line(line);
    if (line.blank) return;
    if (question_lines_ == 0) {
      note_first_line(c.numbered, line.text);
    } else {
      note_later_line(c.numbered, line.text, c.lines);
    }
    ++question_lines_;
  }
  void end_question(const BankLine& line) const {
    Check& c = the_check;
    if (line.last && question_lines_ == 0) return;
    ++c.questions;
    if (question_lines_ == 0) {
      ++c.empty_questions;
      add(c.lines, c.lines == 1 ? "a blank first line makes an empty question"
                                : "a blank line after a blank line makes an empty question");
    }
  }

 private:
  int64_t question_lines_ = 0;
};

// Reads the bank as the indexer does, with the same loop.
void read_bank() {
  Check& c = the_check;
  open_text_input(bank_file_number, c.name, bank_buffer_size);
  // A run refuses a bank that is one of its work files, which it would delete.
  refuse_work_file(bank_file_number);
  c.utf16 = looks_like_utf16(unread_bytes(bank_file_number));
  QuestionsChecked questions;
  read_bank_questions<LineRead::apart>(bank_file_number, questions);
  if (const int64_t after = bytes_after_end_mark(bank_file_number); after > 0) {
    // With no line before it, it is on line 1 of a bank that has no line.
    add(std::max<int64_t>(c.lines, 1), std::string("the end-of-text byte 0x1A ") +
                                           (c.lines == 0 ? "at the start" : "after this line") +
                                           " ends the bank; " + plural(after, "byte") +
                                           " after it are never read");
  }
  close_file(bank_file_number);
}

// Why a run would stop, for the errors a bank meets most.
std::string_view reason_of(int16_t n) {
  switch (n) {
    case error_line_too_long:
      return "a line is longer than 32,750 bytes";
    case error_file_not_found:
      return "the file cannot be found";
    case error_bad_file_mode:
      return "a device, not a file";
    case error_device_fault:
      return "an input/output error";
    case error_bad_file_name:
      return "the name holds * or ?";
    case error_permission_denied:
      return "the file is in use, or is one of the work files";
    case 75:
      return "access denied";
    case 76:
      return "a folder in the path does not exist";
    case error_serial_port_not_supported:
      return "a serial port, not a file";
    default:
      return "";
  }
}

// The findings, in line order, each as FILE:LINE: message; `whole` when the whole bank
// was read.
std::string findings_text(bool whole) {
  Check& c = the_check;
  if (c.utf16) {
    // Its lines are bytes of characters cut in two: the one finding says what to do.
    c.findings = {{1, "the bank is UTF-16; save it as UTF-8 or plain text"}};
  } else {
    if (c.holds_utf8) {
      for (const int64_t n : c.not_utf8) add(n, "not valid UTF-8, in a bank that otherwise is");
    }
    for (const int64_t n : unmarked_question_starts(c.numbered)) {
      add(n, "may start a new question, but no blank line comes before it");
    }
    if (whole && c.questions == 0) add(1, "no questions");
  }
  std::stable_sort(c.findings.begin(), c.findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  std::string text;
  for (const Finding& f : c.findings) {
    text += c.name + ":" + std::to_string(f.line) + ": " + f.message + "\n";
  }
  return text;
}

}  // namespace

int check_bank(std::string_view name) {
  the_check = Check{};
  the_check.name = std::string(name);
  // A run never opens a blank name: its prompt asks for the bank again.
  if (is_blank(name)) {
    write_all(standard_error, "vornex: --check '" + the_check.name +
                                  "': the name is blank; a run would ask for the bank again\n");
    return error_bad_file_name;
  }
  int16_t failure = 0;
  // Every error ends the check, fatal or not: the check is its own top. No break request
  // comes: the signal handlers are installed with the display, which the check never opens.
  try {
    try {
      read_bank();
    } catch (const std::bad_alloc&) {
      raise_error(error_out_of_memory);
    }
  } catch (const RaisedError& raised) {
    failure = raised.number;
  }
  close_all_files();
  const Check& c = the_check;
  std::string out = findings_text(failure == 0);
  if (failure == 0) {
    if (!c.utf16 && !c.holds_utf8 && !c.not_utf8.empty()) {
      // Bytes above 127 in no UTF-8 character: a text of one byte a character.
      out += c.name + ": not UTF-8 but single-byte text, like " +
             (c.c1_bytes ? "Windows-1252" : "Latin-1 or Windows-1252") +
             "; papers keep its bytes as they are\n";
    }
    out += c.name + ": " + plural(c.lines, "line") + ", " + plural(c.questions, "question") + ", " +
           plural(c.empty_questions, "empty question") + "\n";
  }
  // The report is the check's answer: one that cannot be written all is an error of its own.
  errno = 0;
  if (!write_all(standard_output, out)) {
    const int err = errno;
    write_all(standard_error, std::string("vornex: cannot write to standard output: ") +
                                  (err != 0 ? std::strerror(err) : "write failed") + "\n");
    return output_failed_exit_status;
  }
  if (failure != 0) {
    std::string line = "vornex: " + c.name;
    // A line too long is met while the line after the last one read is taken.
    if (failure == error_line_too_long) line += ":" + std::to_string(c.lines + 1);
    line += ": Error " + std::to_string(failure);
    const std::string_view reason = reason_of(failure);
    if (!reason.empty()) line += ": " + std::string(reason);
    line += "; a run would end here with this error number\n";
    write_all(standard_error, line);
    return failure;
  }
  return c.findings.empty() ? check_clean_status : check_findings_status;
}

}  // namespace vornex
