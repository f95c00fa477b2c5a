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

std::vector<BankCase> cases() {
  const std::string e_acute = "\xC3\xA9";
  return {
      {"clean", "A\nA2\n\nB\n", 0, "b.txt: 4 lines, 2 questions, 0 empty questions\n"},
      {"empty_file", "", 0, "b.txt: 0 lines, 0 questions, 0 empty questions\n"},
      {"crlf_and_cr_lines", "A\r\n\r\nB\rC\r", 0,
       "b.txt: 4 lines, 2 questions, 0 empty questions\n"},
      {"cut_line", "A\n" + std::string(80, 'x') + "lost words\n\nB\n", 1,
       "b.txt:2: line of 90 bytes cut to its first 80; lost: \"lost words\"\n"
       "b.txt: 4 lines, 2 questions, 0 empty questions\n"},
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
       "b.txt:1: the end-of-text byte 0x1A after this line ends the bank; 2 bytes after it are "
       "never read\n"
       "b.txt: 0 lines, 0 questions, 0 empty questions\n"},
      {"latin1_line_in_a_utf8_bank", e_acute + "\n\n\xE9t\xE9\n", 1,
       "b.txt:3: not valid UTF-8, in a bank that otherwise is\n"
       "b.txt: 3 lines, 2 questions, 0 empty questions\n"},
      {"latin1_bank", "\xE9t\xE9\n\n\xE8\n", 0, "b.txt: 3 lines, 2 questions, 0 empty questions\n"},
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

}  // namespace
}  // namespace vornex
