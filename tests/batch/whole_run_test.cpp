// Whole runs of the program in batch mode: keys piped in, the final screen read from
// standard output, the files checked afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch_fixture.h"
#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

const std::filesystem::path sample_bank =
    std::filesystem::path(VORNEX_SOURCE_DIR) / "examples" / "earth-science.txt";

std::vector<std::string> rows_of(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

// The bank's questions, each as its lines padded to 80 and joined with CR LF.
std::set<std::string> questions_of(const std::string& bank) {
  std::set<std::string> questions;
  std::istringstream in(bank);
  std::string question;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      if (!question.empty()) questions.insert(question);
      question.clear();
      continue;
    }
    line.resize(80, ' ');
    question += line + "\r\n";
  }
  if (!question.empty()) questions.insert(question);
  return questions;
}

class WholeRunTest : public BatchRunTest {};

TEST_F(WholeRunTest, SampleBankGivesThePapersAndCleansUp) {
  const std::string bank = read_file_bytes(sample_bank);
  write_file_bytes(at("bank.txt"), bank);
  const ProgramResult result = run("bank.txt\n5\n2\npapers.txt\n");
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output, banner_row + "\n\n" + bank_prompt +
                               "bank.txt\nProcessing line:    90\n" + questions_prompt + "5\n" +
                               tests_prompt + "2\n" + output_prompt +
                               "papers.txt\nGenerating Test Paper No. : 2     Question No.  5\n"
                               "\n"
                               "Test papers generated and saved in papers.txt\n"
                               "\n"
                               "Program Ended\n");
  EXPECT_FALSE(file_exists(at("KOVLAB1.DAT")));
  EXPECT_FALSE(file_exists(at("KOVLAB1.IDX")));

  // Two papers of five distinct questions of the bank, in the file's layout.
  const std::set<std::string> questions = questions_of(bank);
  ASSERT_EQ(questions.size(), 40u);
  std::string papers = read_file_bytes(at("papers.txt"));
  for (int paper = 1; paper <= 2; ++paper) {
    const std::string header = "Test Paper No.  " + std::to_string(paper) + " \r\n\r\n";
    ASSERT_EQ(papers.substr(0, header.size()), header);
    papers.erase(0, header.size());
    std::set<std::string> seen;
    for (int i = 1; i <= 5; ++i) {
      const std::string label = "Question No.  " + std::to_string(i) + " \r\n";
      ASSERT_EQ(papers.substr(0, label.size()), label);
      papers.erase(0, label.size());
      const std::size_t end = papers.find("\r\n\r\n\r\n");
      ASSERT_NE(end, std::string::npos);
      const std::string question = papers.substr(0, end + 2);
      EXPECT_TRUE(questions.count(question)) << question;
      EXPECT_TRUE(seen.insert(question).second) << "repeated: " << question;
      papers.erase(0, end + 6);
    }
  }
  EXPECT_EQ(papers, "");
}

TEST_F(WholeRunTest, SecondRunAppendsAfterTheFirstAndNumbersFromOne) {
  write_file_bytes(at("bank.txt"), "Only question\n");
  const std::string paper = "Test Paper No.  1 \r\n\r\nQuestion No.  1 \r\n" +
                            std::string("Only question") + std::string(67, ' ') + "\r\n\r\n\r\n";
  for (int run_number = 1; run_number <= 2; ++run_number) {
    const ProgramResult result = run("bank.txt\n1\n1\npapers.txt\n");
    ASSERT_EQ(result.exit_status, 0) << result.output;
  }
  EXPECT_EQ(read_file_bytes(at("papers.txt")), paper + paper);
}

TEST_F(WholeRunTest, MissingOutputDirectoryIs76AndNothingIsWritten) {
  write_file_bytes(at("bank.txt"), "A\n\nB\n\n");
  const ProgramResult result = run("bank.txt\n1\n1\nnowhere/out.txt\n");
  EXPECT_EQ(result.exit_status, 76);
  const std::vector<std::string> rows = rows_of(result.output);
  ASSERT_EQ(rows.size(), 8u) << result.output;
  EXPECT_EQ(rows[7], trap_row(76));
  EXPECT_FALSE(std::filesystem::exists(at("nowhere")));
  // The trap leaves the work files.
  EXPECT_TRUE(file_exists(at("KOVLAB1.DAT")));
  EXPECT_TRUE(file_exists(at("KOVLAB1.IDX")));
}

TEST_F(WholeRunTest, AnswerTooBigFor16BitsEndsWithError6AtTheFirstPaper) {
  write_file_bytes(at("bank.txt"), "A\n\nB\n\nC\n\n");
  const ProgramResult result = run("bank.txt\n40000\n3\n1\nout.txt\n");
  EXPECT_EQ(result.exit_status, 6);
  const std::vector<std::string> rows = rows_of(result.output);
  ASSERT_EQ(rows.size(), 8u) << result.output;
  EXPECT_EQ(rows[4], questions_prompt + "30000");
  // The pending error comes out where the paper number was to be shown.
  EXPECT_EQ(rows[7], "Generating Test Paper No. :" + trap_row(6));
  EXPECT_EQ(read_file_bytes(at("out.txt")), "");
}

TEST_F(WholeRunTest, MissingBankGivesTheFileNotFoundLines) {
  const ProgramResult result = run("   \nmissing.txt\n");
  EXPECT_EQ(result.exit_status, 53);
  EXPECT_EQ(result.output, banner_row + "\n\n" + bank_prompt + "missing.txt\n" + not_found_rows());
  EXPECT_FALSE(file_exists(at("KOVLAB1.DAT")));
  EXPECT_FALSE(file_exists(at("KOVLAB1.IDX")));
}

TEST_F(WholeRunTest, SerialPortAsBankGivesTheUnhandledErrorReport) {
  const ProgramResult result = run("com1:\n");
  EXPECT_EQ(result.exit_status, 244);
  const std::vector<std::string> rows = rows_of(result.output);
  ASSERT_EQ(rows.size(), 5u) << result.output;
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(rows[4].substr(0, 22), "Error 244 at pgm-ctr: ");
}

TEST_F(WholeRunTest, EmptyBankEndsWith53AtTheCleanUp) {
  write_file_bytes(at("empty.txt"), "");
  const ProgramResult result = run("empty.txt\n0\n1\n-2\n1\nout.txt\n");
  EXPECT_EQ(result.exit_status, 53);
  const std::vector<std::string> rows = rows_of(result.output);
  ASSERT_EQ(rows.size(), 14u) << result.output;
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(rows[4], questions_prompt + "-2");
  EXPECT_EQ(rows[7], "Generating Test Paper No. : 1");
  EXPECT_EQ(rows[9], "Test papers generated and saved in out.txt");
  EXPECT_EQ(rows[11], file_not_found_texts[0]);
  EXPECT_EQ(rows[13], file_not_found_texts[2]);
  EXPECT_EQ(read_file_bytes(at("out.txt")), "Test Paper No.  1 \r\n\r\n");
  EXPECT_TRUE(file_exists(at("KOVLAB1.IDX")));
}

TEST_F(WholeRunTest, InputEndingAtAPromptIsABreak) {
  write_file_bytes(at("bank.txt"), "A\n\n");
  const ProgramResult result = run("bank.txt\n1\n");
  EXPECT_EQ(result.exit_status, 130);
  const std::vector<std::string> rows = rows_of(result.output);
  ASSERT_EQ(rows.size(), 6u) << result.output;
  EXPECT_EQ(rows[5], "No. of tests?");
}

// The last answer needs no line end: the papers are written under the name as shown.
TEST_F(WholeRunTest, ALastAnswerWithoutItsLineEndIsTaken) {
  write_file_bytes(at("bank.txt"), "A\n\nB\n\n");
  const ProgramResult result = run("bank.txt\n1\n2\npapers.txt");
  EXPECT_EQ(result.exit_status, 0) << result.output;
  const std::vector<std::string> rows = rows_of(result.output);
  ASSERT_GE(rows.size(), 7u) << result.output;
  EXPECT_EQ(rows[6], output_prompt + "papers.txt");
  EXPECT_NE(result.output.find("Program Ended"), std::string::npos) << result.output;
  EXPECT_NE(read_file_bytes(at("papers.txt")).find("Test Paper No.  2 "), std::string::npos);
  EXPECT_FALSE(file_exists(at("KOVLAB1.DAT")));
}

TEST_F(WholeRunTest, ScreenSizeFromLinesAndColumns) {
  const ProgramResult result = run("x\n", {"LINES=12", "COLUMNS=40"});
  EXPECT_EQ(result.exit_status, 53);
  const std::vector<std::string> rows = rows_of(result.output);
  ASSERT_EQ(rows.size(), 7u) << result.output;
  // 59 characters do not fit 40 columns: the line wraps.
  EXPECT_EQ(rows[4], "Please check that you have entered the f");
  EXPECT_EQ(rows[5], "ile name correctly.");
}

TEST_F(WholeRunTest, HelpAndVersionLeaveTheScreenAlone) {
  for (const char* flag : {"--help", "--version"}) {
    ProgramRun r;
    r.directory = dir_;
    r.arguments = {flag};
    const ProgramResult result = run_program(r);
    EXPECT_EQ(result.exit_status, 0) << flag;
    EXPECT_EQ(result.output.find(banner_row + "\n\n"), std::string::npos) << flag;
  }
  ProgramRun r;
  r.arguments = {"--version"};
  EXPECT_TRUE(run_program(r).output.starts_with(version_row + "\n"));
}

}  // namespace
}  // namespace vornex
