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
#include "services/errors.h"
#include "services/files.h"
#include "support/console_fixture.h"
#include "support/program_texts.h"
#include "support/temp_dir.h"
#include "support/work_file_bytes.h"

namespace vornex {
namespace {

using Records = std::vector<std::pair<int32_t, int32_t>>;

Records index_records(const std::string& bytes) {
  Records records;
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
  void TearDown() override { close_all_files(); }

  // Indexes `bank`, typed in as "bank.txt"; returns the error number raised, or 0.
  int16_t index(const std::string& bank) {
    write_file_bytes("bank.txt", bank);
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
    for (std::size_t at = 0; at + 80 <= bytes.size(); at += 80)
      lines.push_back(bytes.substr(at, 80));
    return lines;
  }

  CurrentTempDir dir_;
};

struct BankCase {
  const char* name;
  std::string bank;
  std::vector<std::string> lines;  // stored, unpadded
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
  const std::string idx =
      file_exists(work_index_file_name) ? read_file_bytes(work_index_file_name) : "";
  EXPECT_EQ(index_records(idx), c.records);
  EXPECT_EQ(screen_row(3), bank_prompt + "bank.txt");
  EXPECT_EQ(screen_row(4), c.row4);
}

const std::string spaces80(80, ' ');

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
        BankCase{"one_blank_line", "\n", {}, {}, "Processing line:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndexerTest, EmptyBankCreatesNoWorkFile) {
  for (const std::string bank : {"",
                                 "\x1a"
                                 "text\n"}) {
    ASSERT_EQ(index(bank), 0);
    EXPECT_FALSE(file_exists(work_data_file_name));
    EXPECT_FALSE(file_exists(work_index_file_name));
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
  write_file_bytes(work_index_file_name, std::string("\1\0\0\0\1\0\0\0", 8));
  ASSERT_EQ(index("new\n\n"), 0);
  EXPECT_EQ(data_lines(), std::vector<std::string>{padded("new")});
  EXPECT_EQ(index_records(read_file_bytes(work_index_file_name)), (Records{{1, 1}}));
}

TEST_F(IndexerTest, MissingBankRaises53AndWritesNothing) {
  write_file_bytes(work_data_file_name, padded("kept"));
  type_keys("   \rno-such-bank.txt\r");
  try {
    index_question_bank(ask_bank_name());
    ADD_FAILURE() << "indexing a missing bank returned";
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.number, 53);
  }
  EXPECT_EQ(screen_row(3), bank_prompt + "no-such-bank.txt");
  close_all_files();
  EXPECT_EQ(read_file_bytes(work_data_file_name), padded("kept"));
  EXPECT_FALSE(file_exists(work_index_file_name));
}

TEST_F(IndexerTest, NameIsUsedExactlyAsTypedWithLeadingBlanks) {
  write_file_bytes("  spaced.txt", "S\n");
  type_keys("  spaced.txt\r");
  index_question_bank(ask_bank_name());
  close_all_files();
  EXPECT_EQ(data_lines(), std::vector<std::string>{padded("S")});
}

TEST_F(IndexerTest, LineCountGoesPast32767) {
  std::string bank;
  for (int i = 0; i < 40000; ++i) bank += (i % 2 == 0 ? "q\n" : "\n");
  ASSERT_EQ(index(bank), 0);
  EXPECT_EQ(screen_row(4), "Processing line:    39999");
  const Records records = index_records(read_file_bytes(work_index_file_name));
  ASSERT_EQ(records.size(), 20000u);
  EXPECT_EQ(records.back(), (std::pair<int32_t, int32_t>{20000, 20000}));
}

}  // namespace
}  // namespace vornex
