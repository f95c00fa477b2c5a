// Indexing real banks into real work files in a temporary directory.
#include "indexing/indexer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "indexing/work_files.h"
#include "papers/dialog.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/files.h"
#include "support/console_fixture.h"
#include "support/program_texts.h"
#include "support/temp_dir.h"
#include "support/work_file_bytes.h"

namespace vornex {
namespace {

using Records = std::vector<std::pair<int32_t, int32_t>>;

// Feeds banks to index_question_bank as a user would, with the name typed ahead, and then reads
// back what it left: the data file as records of 80 bytes, the index file as pairs of first and
// last record, and the screen rows. The fixture's index method writes the bank, runs the indexer,
// turns a raised error into a number and closes the files; only after that can the work files be
// read in full. The last test instead replays the progress display step by step and compares it
// with the screen the indexer leaves.
Records index_records(const std::string& bytes) {
  Records records;
  // Records are 8 bytes each; a shorter rest at the end is not reported but left out.
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    IndexRecordBytes raw;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 8, raw.begin());
    const IndexRecord r = decode_index_record(raw);
    records.emplace_back(r.first_record, r.last_record);
  }
  return records;
}

class IndexerTest : public ::testing::Test {
 protected:
  void SetUp() override { open_test_console(); }
  // Also runs after a failed assertion, so no open file is carried into the next test.
  void TearDown() override { close_all_files(); }

  // Indexes `bank`, typed in as "bank.txt"; returns the error number raised, or 0.
  int16_t index(const std::string& bank) {
    write_file_bytes("bank.txt", bank);
    // The keys wait in the input before the question is asked; the carriage return ends the name.
    type_keys("bank.txt\r");
    int16_t number = 0;
    try {
      index_question_bank(ask_bank_name());
    } catch (const RaisedError& e) {
      number = e.number;
    }
    close_all_files();  // the work files' gathered writes go out
    return number;
  }

  std::vector<std::string> data_lines() {
    std::vector<std::string> lines;
    const std::string bytes = read_file_bytes(work_data_file_name);
    // The file has no line ends, only records of 80 bytes, so a line comes back with its padding
    // and must be compared with padded text.
    for (std::size_t at = 0; at + 80 <= bytes.size(); at += 80)
      lines.push_back(bytes.substr(at, 80));
    return lines;
  }

  // Constructed before SetUp and destroyed after TearDown, so the files are closed before the
  // folder goes away. The relative names in the tests refer to it.
  CurrentTempDir dir_;
};

struct BankCase {
  const char* name;
  std::string bank;
  std::vector<std::string> lines;  // stored, unpadded
  // First and last data record of each question, counted from 1. An empty question has a last
  // record one below its first, as in {2, 1}.
  Records records;
  std::string row4;
};

class BankTest : public IndexerTest, public ::testing::WithParamInterface<BankCase> {};

TEST_P(BankTest, StoresQuestionsAndIndexRecords) {
  const BankCase& c = GetParam();
  ASSERT_EQ(index(c.bank), 0);
  std::vector<std::string> expected;
  for (const std::string& line : c.lines) expected.push_back(padded(line));
  EXPECT_EQ(data_lines(), expected);
  // A bank that closes no question leaves no index file, which counts here as no records.
  const std::string idx =
      file_exists(work_index_file_name) ? read_file_bytes(work_index_file_name) : "";
  EXPECT_EQ(index_records(idx), c.records);
  EXPECT_EQ(screen_row(3), bank_prompt + "bank.txt");
  EXPECT_EQ(screen_row(4), c.row4);
}

const std::string spaces80(80, ' ');

// Two blocks of the bank's read-ahead (32 KiB each) of numbered lines of 64 bytes with
// their line end, one question: the line whose end is the first block's last byte is
// tested for being the last line by reading the second block over it.
BankCase lines_up_to_a_block_end(const char* name, const std::string& line_end) {
  BankCase c{name, "", {}, {{1, 1024}}, "Processing line:    1024"};
  for (int i = 1; i <= 1024; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    // The text takes 63 bytes before a line feed and 62 before CR LF. The filling letter changes
    // from line to line, so a mix-up of neighbours would show.
    line.resize(64 - line_end.size(), static_cast<char>('a' + i % 26));
    c.bank += line + line_end;
    c.lines.push_back(line);
  }
  return c;
}

// A blank line closes the question before it, but a blank last line is neither counted nor closes
// anything. "A\n\n\n\n" has four lines: the second closes A as {1, 1}, the third closes an empty
// question as {2, 1}, the fourth is dropped, and the count stays at 3. Only the first 80 bytes
// decide whether a line is blank, and a tab is not a blank.
INSTANTIATE_TEST_SUITE_P(
    Banks, BankTest,
    ::testing::Values(
        // Two text lines, an empty line, a text line and two empty lines.
        BankCase{"two_questions_and_a_spare_last_line",
                 "Q1a\r\nQ1b\r\n\r\nQ2\r\n\r\n\r\n",
                 {"Q1a", "Q1b", "Q2"},
                 {{1, 2}, {3, 3}},
                 "Processing line:    5"},
        BankCase{"no_closing_blank_line",
                 "A\nB\n\nC\n",
                 {"A", "B", "C"},
                 {{1, 2}, {3, 3}},
                 "Processing line:    4"},
        BankCase{"last_line_without_line_end",
                 "A\n\nC",
                 {"A", "C"},
                 {{1, 1}, {2, 2}},
                 "Processing line:    3"},
        BankCase{"one_closing_blank_line",
                 "A\n\nB\n\n",
                 {"A", "B"},
                 {{1, 1}, {2, 2}},
                 "Processing line:    3"},
        BankCase{"two_closing_blank_lines", "A\n\n\n", {"A"}, {{1, 1}}, "Processing line:    2"},
        BankCase{"three_closing_blank_lines",
                 "A\n\n\n\n",
                 {"A"},
                 {{1, 1}, {2, 1}},
                 "Processing line:    3"},
        BankCase{"first_line_blank", "\nA\n", {"A"}, {{1, 0}, {1, 1}}, "Processing line:    2"},
        BankCase{"run_of_blank_lines",
                 "A\n\n\n\nB\n",
                 {"A", "B"},
                 {{1, 1}, {2, 1}, {2, 1}, {2, 2}},
                 "Processing line:    5"},
        BankCase{"spaces_and_81st_letter_close",
                 "A\n   \nB\n" + spaces80 + "x\nC\n",
                 {"A", "B", "C"},
                 {{1, 1}, {2, 2}, {3, 3}},
                 "Processing line:    5"},
        BankCase{"tab_line_is_stored", "\t\n\n", {"\t"}, {{1, 1}}, "Processing line:    1"},
        BankCase{"long_line_is_cut",
                 std::string(100, 'L') + "\n",
                 {std::string(80, 'L')},
                 {{1, 1}},
                 "Processing line:    1"},
        BankCase{"mixed_line_ends",
                 "A\rB\r\nC\n\nD\n\r",
                 {"A", "B", "C", "D"},
                 {{1, 3}, {4, 4}},
                 "Processing line:    5"},
        BankCase{"end_of_text_mark",
                 "A\r\nB\r\n\x1a"
                 "C\r\n\r\n",
                 {"A", "B"},
                 {{1, 2}},
                 "Processing line:    2"},
        BankCase{"one_line", "only", {"only"}, {{1, 1}}, "Processing line:    1"},
        BankCase{"one_blank_line", "\n", {}, {}, "Processing line:"},
        lines_up_to_a_block_end("line_feed_ends_the_first_block", "\n"),
        lines_up_to_a_block_end("cr_lf_ends_the_first_block", "\r\n")),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndexerTest, EmptyBankCreatesNoWorkFile) {
  for (const std::string bank : {"",
                                 "\x1a"
                                 "text\n"}) {
    ASSERT_EQ(index(bank), 0);
    EXPECT_FALSE(file_exists(work_data_file_name));
    EXPECT_FALSE(file_exists(work_index_file_name));
    // Not even the "Processing line:" label is shown when there is no line to read.
    EXPECT_EQ(screen_row(4), "");
  }
}

// A question begun opens the data file; only a question closed opens the index file.
TEST_F(IndexerTest, ABankThatClosesNoQuestionCreatesNoIndexFile) {
  ASSERT_EQ(index("\n"), 0);
  EXPECT_EQ(read_file_bytes(work_data_file_name), "");
  EXPECT_FALSE(file_exists(work_index_file_name));
}

TEST_F(IndexerTest, StaleWorkFilesAreRemovedOnceTheBankIsOpen) {
  write_file_bytes(work_data_file_name, padded("old question"));
  // The length is given because the text holds zero bytes; without it the string would end after
  // the first byte.
  write_file_bytes(work_index_file_name, std::string("\1\0\0\0\1\0\0\0", 8));
  ASSERT_EQ(index("new\n\n"), 0);
  EXPECT_EQ(data_lines(), std::vector<std::string>{padded("new")});
  // A single record shows that the new one was not added after the old one.
  EXPECT_EQ(index_records(read_file_bytes(work_index_file_name)), (Records{{1, 1}}));
}

TEST_F(IndexerTest, MissingBankRaises53AndWritesNothing) {
  write_file_bytes(work_data_file_name, padded("kept"));
  // The first answer is only blanks and is not taken as a name, so the same call goes on to read
  // the second.
  type_keys("   \rno-such-bank.txt\r");
  try {
    index_question_bank(ask_bank_name());
    ADD_FAILURE() << "indexing a missing bank returned";
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.number, 53);
  }
  EXPECT_EQ(screen_row(3), bank_prompt + "no-such-bank.txt");
  close_all_files();
  // The old data file is untouched, since stale work files are removed only after the bank has
  // been opened.
  EXPECT_EQ(read_file_bytes(work_data_file_name), padded("kept"));
  EXPECT_FALSE(file_exists(work_index_file_name));
}

TEST_F(IndexerTest, NameIsUsedExactlyAsTypedWithLeadingBlanks) {
  write_file_bytes("  spaced.txt", "S\n");
  // A trimmed name would point to a file that does not exist, and the error would then escape and
  // fail the test.
  type_keys("  spaced.txt\r");
  index_question_bank(ask_bank_name());
  close_all_files();
  EXPECT_EQ(data_lines(), std::vector<std::string>{padded("S")});
}

TEST_F(IndexerTest, LineCountGoesPast32767) {
  std::string bank;
  // Even positions hold a question line and odd ones a blank line, so 40,000 lines make 20,000
  // questions of one record each.
  for (int i = 0; i < 40000; ++i) bank += (i % 2 == 0 ? "q\n" : "\n");
  ASSERT_EQ(index(bank), 0);
  // One less than the lines written, because the last line is blank and is not counted.
  EXPECT_EQ(screen_row(4), "Processing line:    39999");
  const Records records = index_records(read_file_bytes(work_index_file_name));
  ASSERT_EQ(records.size(), 20000u);
  EXPECT_EQ(records.back(), (std::pair<int32_t, int32_t>{20000, 20000}));
}

std::vector<std::string> screen_rows(int rows) {
  std::vector<std::string> texts;
  for (int row = 1; row <= rows; ++row) texts.push_back(screen_row(row));
  return texts;
}

// In batch mode the count reaches the screen model only when something else is shown: the
// screen must end as if every line had been shown, at the end of the bank and at an error
// in it, also where the count outgrows row 4 and where row 4 is the last row but one.
TEST(IndexerProgressTest, TheScreenEndsAsIfEveryLineWereShown) {
  struct Case {
    int rows, cols;
    bool error;  // the bank ends with a line too long (error 15) instead of a last line
  };
  constexpr int questions = 40;  // 121 lines: counts of one, two and three digits
  const std::string overlong(32751, 'x');
  // The count is placed at column 20 and its first digit falls in column 21, so screens of 22 to
  // 24 columns leave it little room.
  for (const Case& c :
       {Case{25, 80, false}, Case{25, 80, true}, Case{5, 80, false}, Case{25, 24, false},
        Case{25, 24, true}, Case{5, 24, false}, Case{5, 23, true}, Case{6, 22, false}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols) +
                 (c.error ? ", error" : ""));
    // A fresh folder for each case; it is removed at the end of the pass, after close_all_files.
    CurrentTempDir dir;
    open_test_console(c.rows, c.cols);
    std::string bank;
    for (int i = 0; i < questions; ++i) bank += "q\n\n";
    bank += c.error ? overlong + "\r\n" : "end\n";
    write_file_bytes("bank.txt", bank);
    type_keys("bank.txt\r");
    const std::string name = ask_bank_name();
    // Copied after the name has been asked for, so that the indexer and the replay below start
    // from the same screen and cursor.
    const Screen before = screen();
    int16_t raised = 0;
    try {
      index_question_bank(name);
    } catch (const RaisedError& e) {
      raised = e.number;
    }
    close_all_files();
    EXPECT_EQ(raised, c.error ? 15 : 0);
    const Screen lazy = screen();

    // Every line shown as it is counted.
    screen() = before;
    CountText count;
    const auto label = [] {
      locate(4, 1);
      print_text("Processing line:");
      end_line();
    };
    const auto line = [&count] {
      // Raised before it is shown, so the first line appears as 1.
      count.increment();
      locate(4, 20);
      print_count(count);
      end_line();
    };
    // Each question shows the label once and then counts its text line and its blank line, which
    // takes the count to 80.
    for (int i = 0; i < questions; ++i) {
      label();
      line();
      line();
    }
    label();
    // The overlong line raises its error before it is counted, yet the label for the question it
    // would begin is already on the screen.
    if (!c.error) line();
    // Read out before the indexer's screen is put back, because screen_rows and cursor look at the
    // current screen.
    const std::vector<std::string> eager_rows = screen_rows(c.rows);
    const Cursor eager_cursor = cursor();
    screen() = lazy;
    EXPECT_EQ(screen_rows(c.rows), eager_rows);
    EXPECT_EQ(cursor(), eager_cursor);
  }
}

}  // namespace
}  // namespace vornex
