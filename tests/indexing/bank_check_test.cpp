// The bank check (--check FILE), run as the program: its findings on a table of small
// banks, its exit statuses, that it leaves the folder as it was, and that it counts the
// questions a run finds in the same bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

struct BankCase {
  const char* name;
  std::string bank;
  int status;
  std::string output;  // standard output, with "b.txt" as the bank's name
};

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

std::string repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// `text` (ASCII) as UTF-16, little-endian or big-endian, without a byte-order mark.
std::string utf16(std::string_view text, bool big_endian) {
  std::string bytes;
  for (const char c : text) {
    bytes += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return bytes;
}

std::vector<BankCase> cases() {
  const std::string e_acute = "\xC3\xA9";
  const std::string utf8_mark = "\xEF\xBB\xBF";
  const std::string utf16_bank = "A\r\n\r\nB\r\n";
  const std::string utf16_finding = "b.txt:1: the bank is UTF-16; save it as UTF-8 or plain text\n";
  const std::string no_blank_line =
      ": may start a new question, but no blank line comes before it\n";
  const std::string into_the_papers = ": it goes into the papers as it is\n";
  return {
      {"clean", "A\nA2\n\nB\n", 0, "b.txt: 4 lines, 2 questions, 0 empty questions\n"},
      {"empty_file", "", 1,
       "b.txt:1: no questions\nb.txt: 0 lines, 0 questions, 0 empty questions\n"},
      {"one_blank_line", "\n", 1,
       "b.txt:1: no questions\nb.txt: 1 line, 0 questions, 0 empty questions\n"},
      {"crlf_and_cr_lines", "A\r\n\r\nB\rC\r", 0,
       "b.txt: 4 lines, 2 questions, 0 empty questions\n"},
      {"cut_line", "A\n" + std::string(80, 'x') + "lost words\n\nB\n", 1,
       "b.txt:2: line of 90 bytes cut to its first 80; lost: \"lost words\"\n"
       "b.txt: 4 lines, 2 questions, 0 empty questions\n"},
      {"lost_text_of_40_bytes_is_whole", std::string(80, 'x') + std::string(40, 'y') + "\n", 1,
       "b.txt:1: line of 120 bytes cut to its first 80; lost: \"" + std::string(40, 'y') +
           "\"\nb.txt: 1 line, 1 question, 0 empty questions\n"},
      {"long_lost_text_is_shortened", std::string(80, 'x') + std::string(50, 'y') + "\n", 1,
       "b.txt:1: line of 130 bytes cut to its first 80; lost: \"" + std::string(40, 'y') +
           "...\"\nb.txt: 1 line, 1 question, 0 empty questions\n"},
      {"utf8_line_cut_before_a_split_character", repeated(e_acute, 45) + "\n", 1,
       "b.txt:1: line of 90 bytes cut to its first 80; lost: \"" + repeated(e_acute, 5) +
           "\"\nb.txt: 1 line, 1 question, 0 empty questions\n"},
      {"blanks_past_80_lose_nothing", "A" + blanks(100) + "\n\nB\n", 0,
       "b.txt: 3 lines, 2 questions, 0 empty questions\n"},
      {"empty_questions", "\nA\n\n\nB\n", 1,
       "b.txt:1: a blank first line makes an empty question\n"
       "b.txt:4: a blank line after a blank line makes an empty question\n"
       "b.txt: 5 lines, 4 questions, 2 empty questions\n"},
      {"blank_first_80_bytes_close_the_question", "A\n" + blanks(80) + "B\nC\n", 1,
       "b.txt:2: its first 80 bytes are blank, so it counts as a blank line and closes the "
       "question; lost: \"B\"\n"
       "b.txt: 3 lines, 2 questions, 0 empty questions\n"},
      {"blank_first_80_bytes_on_the_last_line", "A\n" + blanks(80) + "B", 1,
       "b.txt:2: its first 80 bytes are blank, so it counts as a blank line and, as the last "
       "line, is dropped; lost: \"B\"\n"
       "b.txt: 2 lines, 1 question, 0 empty questions\n"},
      {"text_after_end_of_text",
       "A\n\nB\n\x1A"
       "C\nD\n",
       1,
       "b.txt:3: the end-of-text byte 0x1A after this line ends the bank; 4 bytes after it are "
       "never read\n"
       "b.txt: 3 lines, 2 questions, 0 empty questions\n"},
      {"end_of_text_as_the_last_byte", "A\n\x1A", 0,
       "b.txt: 1 line, 1 question, 0 empty questions\n"},
      {"end_of_text_first",
       "\x1A"
       "A\n",
       1,
       "b.txt:1: the end-of-text byte 0x1A at the start ends the bank; 2 bytes after it are "
       "never read\n"
       "b.txt:1: no questions\n"
       "b.txt: 0 lines, 0 questions, 0 empty questions\n"},
      {"latin1_line_in_a_utf8_bank", e_acute + "\n\n\xE9t\xE9\n", 1,
       "b.txt:3: not valid UTF-8, in a bank that otherwise is\n"
       "b.txt: 3 lines, 2 questions, 0 empty questions\n"},
      {"latin1_bank", "\xE9t\xE9\n\n\xE8\n", 0,
       "b.txt: not UTF-8 but single-byte text, like Latin-1 or Windows-1252; papers keep its "
       "bytes as they are\n"
       "b.txt: 3 lines, 2 questions, 0 empty questions\n"},
      // Bytes 0x80 to 0x9F are control codes in Latin-1, letters and signs in Windows-1252.
      {"windows1252_bank", "\x80 5\n\n\x93quoted\x94\n", 0,
       "b.txt: not UTF-8 but single-byte text, like Windows-1252; papers keep its bytes as "
       "they are\n"
       "b.txt: 3 lines, 2 questions, 0 empty questions\n"},

      // Lines that look blank and close no question.
      {"tab_blank", "A\n\t\nB\n\nC\n", 1,
       "b.txt:2: looks blank but holds a tab: it does not close the question\n"
       "b.txt: 5 lines, 2 questions, 0 empty questions\n"},
      {"blanks_around_a_tab", "A\n  \t \nB\n", 1,
       "b.txt:2: looks blank but holds a tab: it does not close the question\n"
       "b.txt: 3 lines, 1 question, 0 empty questions\n"},
      {"nbsp_blank_utf8", "A\n \xC2\xA0\nB\n", 1,
       "b.txt:2: looks blank but holds a non-breaking space: it does not close the question\n"
       "b.txt: 3 lines, 1 question, 0 empty questions\n"},
      {"nbsp_blank_latin1", "\xE9\n\xA0\nB\n", 1,
       "b.txt:2: looks blank but holds a non-breaking space: it does not close the question\n"
       "b.txt: not UTF-8 but single-byte text, like Latin-1 or Windows-1252; papers keep its "
       "bytes as they are\n"
       "b.txt: 3 lines, 1 question, 0 empty questions\n"},
      {"unicode_spaces_blank", "A\n\xE2\x80\x89\xE3\x80\x80\nB\n", 1,
       "b.txt:2: looks blank but holds a thin space (U+2009): it does not close the question\n"
       "b.txt: 3 lines, 1 question, 0 empty questions\n"},
      {"byte_order_mark_inside_the_bank", "A\n" + utf8_mark + "\nB\n", 1,
       "b.txt:2: looks blank but holds a byte-order mark (U+FEFF): it does not close the "
       "question\n"
       "b.txt: 3 lines, 1 question, 0 empty questions\n"},
      {"form_feed_blank", "A\n\f\nB\n", 1,
       "b.txt:2: looks blank but holds a form feed (0x0C): it does not close the question\n"
       "b.txt: 3 lines, 1 question, 0 empty questions\n"},
      {"nbsp_beside_text",
       "A\xC2\xA0\n\xC2\xA0"
       "B\n",
       0, "b.txt: 2 lines, 1 question, 0 empty questions\n"},

      // Control bytes that go into the papers, at their column in characters.
      {"form_feed_in_a_line", "A\n" + e_acute + "tape\f2\n", 1,
       "b.txt:2: holds a form feed (0x0C) at column 6" + into_the_papers +
           "b.txt: 2 lines, 1 question, 0 empty questions\n"},
      {"nul_in_a_line", std::string("A\0B\n", 4), 1,
       "b.txt:1: holds a NUL byte (0x00) at column 2" + into_the_papers +
           "b.txt: 1 line, 1 question, 0 empty questions\n"},
      {"escape_and_delete", "\x1B[1mA\n\nB\x7F\n", 1,
       "b.txt:1: holds an escape (0x1B) at column 1" + into_the_papers +
           "b.txt:3: holds a delete (0x7F) at column 2" + into_the_papers +
           "b.txt: 3 lines, 2 questions, 0 empty questions\n"},

      // Numbered questions with no blank line before them.
      {"numbered_questions_without_blank_lines", "1. A\n2. B\n3. C\n", 1,
       "b.txt:2" + no_blank_line + "b.txt:3" + no_blank_line +
           "b.txt: 3 lines, 1 question, 0 empty questions\n"},
      {"one_blank_line_missing", "Q1 A\n\nq2: B\nQ3: C\n\nQ4 D\n", 1,
       "b.txt:4" + no_blank_line + "b.txt: 6 lines, 3 questions, 0 empty questions\n"},
      {"question_word_and_parenthesis_forms",
       "Question 1 A\n\nQUESTION 2 B\nquestion 3 C\n\n1) D\n\n2) E\n3) F\n", 1,
       "b.txt:4" + no_blank_line + "b.txt:9" + no_blank_line +
           "b.txt: 9 lines, 4 questions, 0 empty questions\n"},
      {"numbered_options_in_another_form", "1. Which?\n1) x\n2) y\n\n2. Next?\n1) a\n2) b\n", 0,
       "b.txt: 7 lines, 2 questions, 0 empty questions\n"},
      {"a_list_of_the_question_own", "1. Name them:\n1. a\n2. b\n\n2. Q\n", 0,
       "b.txt: 5 lines, 2 questions, 0 empty questions\n"},
      {"numbers_in_the_text", "1. A\n2.5 is B\n\n2. C\nQ3a\n", 0,
       "b.txt: 5 lines, 2 questions, 0 empty questions\n"},
      {"few_questions_numbered", "Which?\n\nWhat?\n\n1. x\n2. y\n", 0,
       "b.txt: 6 lines, 3 questions, 0 empty questions\n"},

      // UTF-16, with its byte-order mark or without: one finding for the whole bank.
      {"utf16_le_with_mark", "\xFF\xFE" + utf16(utf16_bank, false), 1,
       utf16_finding + "b.txt: 7 lines, 1 question, 0 empty questions\n"},
      {"utf16_be_with_mark", "\xFE\xFF" + utf16(utf16_bank, true), 1,
       utf16_finding + "b.txt: 6 lines, 1 question, 0 empty questions\n"},
      {"utf16_le", utf16(utf16_bank, false), 1,
       utf16_finding + "b.txt: 7 lines, 1 question, 0 empty questions\n"},
      {"utf16_be", utf16(utf16_bank, true), 1,
       utf16_finding + "b.txt: 6 lines, 1 question, 0 empty questions\n"},

      // A UTF-8 byte-order mark at the start is no text.
      {"utf8_mark", utf8_mark + "A\n\nB\n", 0, "b.txt: 3 lines, 2 questions, 0 empty questions\n"},
      {"utf8_mark_then_a_line_end", utf8_mark + "\nA\n", 1,
       "b.txt:1: a blank first line makes an empty question\n"
       "b.txt: 2 lines, 2 questions, 1 empty question\n"},
      {"utf8_mark_alone", utf8_mark, 1,
       "b.txt:1: no questions\nb.txt: 0 lines, 0 questions, 0 empty questions\n"},
  };
}

class BankCheckTest : public ::testing::TestWithParam<BankCase> {
 protected:
  void SetUp() override { dir_ = make_temp_dir(); }
  void TearDown() override { remove_temp_dir(dir_); }

  ProgramResult run(std::vector<std::string> arguments, std::string input = "") const {
    ProgramRun r;
    r.directory = dir_;
    r.arguments = std::move(arguments);
    r.input = std::move(input);
    return run_program(r);
  }

  std::vector<std::string> files() const { return file_names_in(dir_); }

  std::filesystem::path dir_;
};

TEST_P(BankCheckTest, FindsWhatARunWouldLoseAndTouchesNothing) {
  const BankCase& c = GetParam();
  write_file_bytes(dir_ / "b.txt", c.bank);
  const ProgramResult r = run({"--check", "b.txt"});
  EXPECT_EQ(r.exit_status, c.status);
  EXPECT_EQ(r.output, c.output);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(files(), std::vector<std::string>{"b.txt"});
  EXPECT_EQ(read_file_bytes(dir_ / "b.txt"), c.bank);
}

// The check counts the questions a run indexes: a run refuses more questions than that.
TEST_P(BankCheckTest, CountsTheQuestionsARunFinds) {
  const BankCase& c = GetParam();
  write_file_bytes(dir_ / "b.txt", c.bank);
  const ProgramResult check = run({"--check", "b.txt"});
  const auto summary_line = check.output.rfind("b.txt: ");
  ASSERT_NE(summary_line, std::string::npos);
  const std::string summary = check.output.substr(summary_line);
  const std::string questions = summary.substr(summary.find(", ") + 2);
  const long total = std::stol(questions);
  const ProgramResult r = run({"-b", "b.txt", "-q", "32767"});
  EXPECT_EQ(r.exit_status, 65);
  const std::string said = total == 0   ? "no questions"
                           : total == 1 ? "1 question"
                                        : std::to_string(total) + " questions";
  EXPECT_EQ(r.errors, "vornex: --questions 32767: the bank has " + said + "\n");
}

// A UTF-8 byte-order mark before a bank changes nothing the check says: every bank of the
// table, with one mark and without (a second mark would be text).
TEST_P(BankCheckTest, AUtf8MarkBeforeTheBankChangesNothing) {
  const BankCase& c = GetParam();
  const std::string mark = "\xEF\xBB\xBF";
  const std::string bare = c.bank.starts_with(mark) ? c.bank.substr(mark.size()) : c.bank;
  for (const std::string& bank : {bare, mark + bare}) {
    SCOPED_TRACE(bank.starts_with(mark) ? "with a mark" : "without a mark");
    write_file_bytes(dir_ / "b.txt", bank);
    const ProgramResult r = run({"--check", "b.txt"});
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.output, c.output);
  }
}

INSTANTIATE_TEST_SUITE_P(Banks, BankCheckTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Banks a run cannot open or read end the check with the run's error number.
TEST(BankCheckErrors, EndWithTheRunsErrorNumber) {
  const std::filesystem::path dir = make_temp_dir();
  std::filesystem::create_directory(dir / "folder");
  write_file_bytes(dir / "KOVLAB1.DAT", "A\n\nB\n\n");
  write_file_bytes(dir / "long.txt", "A\n\n" + std::string(32751, 'x') + "\n");
  struct Case {
    std::string name;
    int status;
    std::string errors;
  };
  const std::vector<Case> table = {
      {"long.txt", 15, "vornex: long.txt:3: Error 15: a line is longer than 32,750 bytes"},
      {"missing.txt", 53, "vornex: missing.txt: Error 53: the file cannot be found"},
      {"folder", 75, "vornex: folder: Error 75: access denied"},
      {"no/such/folder.txt", 76, "vornex: no/such/folder.txt: Error 76: a folder in the path"},
      {"b*.txt", 64, "vornex: b*.txt: Error 64: the name holds * or ?"},
      {"", 64, "vornex: --check '': the name is blank; a run would ask for the bank again\n"},
      {"  ", 64, "vornex: --check '  ': the name is blank; a run would ask for the bank again\n"},
      {"NULL:", 54, "vornex: NULL:: Error 54: a device, not a file"},
      {"KOVLAB1.DAT", 70, "vornex: KOVLAB1.DAT: Error 70: the file is in use, or is one of"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    ProgramRun r;
    r.directory = dir;
    r.arguments = {"--check", c.name};
    const ProgramResult result = run_program(r);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(result.errors.starts_with(c.errors)) << result.errors;
  }
  remove_temp_dir(dir);
}

// Standard output that takes nothing (a full disk): the report is not silently lost, with
// findings or without, and a bank that a run cannot read still ends with its error.
TEST(BankCheckErrors, AReportThatCannotBeWrittenEndsWith74) {
  const std::filesystem::path dir = make_temp_dir();
  write_file_bytes(dir / "clean.txt", "A\n\nB\n");
  write_file_bytes(dir / "tab.txt", "A\n\t\nB\n");
  struct Case {
    std::string name;
    int status;
    std::string errors;
  };
  const std::string unwritten =
      "vornex: cannot write to standard output: No space left on device\n";
  const std::vector<Case> table = {
      {"clean.txt", 74, unwritten},
      {"tab.txt", 74, unwritten},
      {"missing.txt", 53, "vornex: missing.txt: Error 53: the file cannot be found"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    ProgramRun r;
    r.program = "/bin/sh";
    r.arguments = {"-c", "exec \"$0\" --check \"$1\" > /dev/full", VORNEX_BINARY, c.name};
    r.directory = dir;
    const ProgramResult result = run_program(r);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_TRUE(result.errors.starts_with(c.errors)) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
  }
  remove_temp_dir(dir);
}

}  // namespace
}  // namespace vornex
