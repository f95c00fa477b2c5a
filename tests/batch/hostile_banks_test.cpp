// Hostile question banks: NUL bytes, bytes from 0x80 up, control bytes, an end-of-text
// mark first, lines at and past the longest line, no line end at all and mixed line ends.
// Each bank is indexed by a real run whose input ends at the first dialog prompt, so the
// work files stay behind to be read byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_fixture.h"
#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/work_file_bytes.h"

namespace vornex {
namespace {

std::string bytes_from(int first, int last) {
  std::string text;
  for (int b = first; b <= last; ++b) text += static_cast<char>(b);
  return text;
}

const std::string nul(1, '\0');
const std::string prompt_row = bank_prompt + "bank.txt\n";

class HostileBanksTest : public BatchRunTest {};

struct BankCase {
  const char* name;
  std::string bank;
  std::string progress_row;  // row 4 as the indexer leaves it
  std::string data_file;     // "-": must not exist
  std::string index_file;
  int exit_status = 130;  // 130: indexed, and the input ends at the first dialog prompt
};

std::vector<BankCase> bank_cases() {
  return {
      // NUL is an ordinary byte: a line of it alone is not blank.
      {"NulBytes", "A" + nul + "B\r\n" + nul + "\r\n\r\n", "Processing line:    2",
       padded("A" + nul + "B") + padded(nul), index_record(1, 2)},
      {"BytesFrom0x80To0xFF", bytes_from(0x80, 0xCF) + "\r\n" + bytes_from(0xD0, 0xFF) + "\r\n\r\n",
       "Processing line:    2", bytes_from(0x80, 0xCF) + padded(bytes_from(0xD0, 0xFF)),
       index_record(1, 2)},
      // Nothing but the end-of-text mark comes first: no line is read, no work data file
      // made; counting the questions creates the empty index file.
      {"EndOfTextFirst", "\x1AQ one\r\n\r\n", "", "-", ""},
      {"EndOfTextAfterAQuestion", "Q\r\n\r\n\x1AZ\r\n\r\n", "Processing line:    1", padded("Q"),
       index_record(1, 1)},
      {"LineOf32750Characters", std::string(32750, 'x') + "\r\n\r\nB\r\n", "Processing line:    3",
       std::string(80, 'x') + padded("B"), index_record(1, 1) + index_record(2, 2)},
      {"LastLineOf32750CharactersWithoutLineEnd", std::string(32750, 'y'), "Processing line:    1",
       std::string(80, 'y'), index_record(1, 1)},
      // One character more is error 15 at the first read; the work data file was made.
      {"LineOf32751Characters", std::string(32751, 'x') + "\r\n\r\n", "Processing line:", "", "-",
       15},
      {"NoLineEndAtAll", "ABC", "Processing line:    1", padded("ABC"), index_record(1, 1)},
      // CR, LF and CR LF each end a line; LF CR is two line ends, so an empty line between.
      {"MixedLineEnds", "A\rB\nC\r\nD\n\rE", "Processing line:    6",
       padded("A") + padded("B") + padded("C") + padded("D") + padded("E"),
       index_record(1, 4) + index_record(5, 5)},
      {"CarriageReturnBeforeCrLf", "A\r\r\nB\r\n", "Processing line:    3",
       padded("A") + padded("B"), index_record(1, 1) + index_record(2, 2)},
      {"LineFeedsOnly", "A\nB\n\nC\n", "Processing line:    4",
       padded("A") + padded("B") + padded("C"), index_record(1, 2) + index_record(3, 3)},
      // Control bytes, escape sequences and 0xFF go to the work file as they are.
      {"ControlBytes", "\t\x01\x1B[2J\x07\x7F\xFF\r\n\r\n", "Processing line:    1",
       padded("\t\x01\x1B[2J\x07\x7F\xFF"), index_record(1, 1)},
  };
}

void PrintTo(const BankCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileBank : public HostileBanksTest, public ::testing::WithParamInterface<BankCase> {};

TEST_P(HostileBank, IsIndexedByteForByte) {
  const BankCase& c = GetParam();
  write_file_bytes(at("bank.txt"), c.bank);
  const ProgramResult result = run("bank.txt\n");
  EXPECT_EQ(result.exit_status, c.exit_status);
  const std::string after =
      c.exit_status == 130 ? std::string(questions_per_test_prompt) + "?\n" : trap_row(15) + "\n";
  EXPECT_EQ(result.output, banner_row + "\n\n" + prompt_row + c.progress_row + "\n" + after);
  EXPECT_EQ(read_file_bytes(at("bank.txt")), c.bank);
  if (c.data_file == "-") {
    EXPECT_FALSE(file_exists(at("KOVLAB1.DAT")));
  } else {
    EXPECT_EQ(read_file_bytes(at("KOVLAB1.DAT")), c.data_file);
  }
  if (c.index_file == "-") {
    EXPECT_FALSE(file_exists(at("KOVLAB1.IDX")));
  } else {
    EXPECT_EQ(read_file_bytes(at("KOVLAB1.IDX")), c.index_file);
  }
}

INSTANTIATE_TEST_SUITE_P(Banks, HostileBank, ::testing::ValuesIn(bank_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileBanksTest, HighNulAndControlBytesReachThePapersUnchanged) {
  const std::string line_1 = bytes_from(0x80, 0xCF);
  const std::string line_2 = bytes_from(0xD0, 0xFF) + nul + "\x1B[31m\x07\x08\x7F";
  write_file_bytes(at("bank.txt"), line_1 + "\r\n" + line_2 + "\r\n\r\n");
  const ProgramResult result = run("bank.txt\n1\n1\nout.txt\n");
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output, banner_row + "\n\n" + prompt_row + "Processing line:    2\n" +
                               questions_prompt + "1\n" + tests_prompt + "1\n" + output_prompt +
                               "out.txt\n" +
                               "Generating Test Paper No. : 1     Question No.  1\n"
                               "\n"
                               "Test papers generated and saved in out.txt\n"
                               "\n"
                               "Program Ended\n");
  EXPECT_EQ(read_file_bytes(at("out.txt")), "Test Paper No.  1 \r\n\r\nQuestion No.  1 \r\n" +
                                                line_1 + "\r\n" + padded(line_2) + "\r\n\r\n\r\n");
  EXPECT_FALSE(file_exists(at("KOVLAB1.DAT")));
  EXPECT_FALSE(file_exists(at("KOVLAB1.IDX")));
}

}  // namespace
}  // namespace vornex
