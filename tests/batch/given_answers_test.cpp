// Answers given on the command line: each is taken at its prompt as if typed there, so the
// screen is the typed run's; one its prompt refuses ends the run with one line on standard
// error, status 65, no paper and no work file; one that can never be taken is refused
// before any file is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_fixture.h"
#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

// Two questions of two lines each, and a last line so that both are kept.
constexpr std::string_view bank = "A1\nA2\n\nB1\nB2\n\n\n";

class GivenAnswersTest : public BatchRunTest {
 protected:
  void SetUp() override {
    BatchRunTest::SetUp();
    write_file_bytes(at("bank.txt"), bank);
  }

  ProgramResult run_with(std::vector<std::string> arguments, const std::string& keys) const {
    ProgramRun r;
    r.directory = dir_;
    r.arguments = std::move(arguments);
    r.input = keys;
    return run_program(r);
  }

  std::vector<std::string> files() const { return file_names_in(dir_); }
};

// Given answers and typed ones in every mix end as the typed run does, on the same screen,
// with the same number of papers.
TEST_F(GivenAnswersTest, AGivenAnswerIsTakenAsIfTyped) {
  struct Case {
    std::vector<std::string> arguments;
    std::string keys;
  };
  const std::string all_typed = "bank.txt\n2\n3\npapers.txt\n";
  const std::vector<Case> table = {
      {{"--bank", "bank.txt", "--questions", "2", "--papers", "3", "--output", "papers.txt"}, ""},
      {{"-b", "bank.txt", "-q", "2", "-n", "3", "-o", "papers.txt"}, ""},
      {{"--bank=bank.txt", "--questions=2", "--papers=3", "--output=papers.txt"}, ""},
      {{"-bbank.txt", "-q2", "-n3", "-opapers.txt"}, ""},
      {{"-b", "bank.txt"}, "2\n3\npapers.txt\n"},
      {{"-q", "2", "-o", "papers.txt"}, "bank.txt\n3\n"},
      {{"-n", "3"}, "bank.txt\n2\npapers.txt\n"},
      // A typed answer refused before a given one is asked again, as usual.
      {{"-b", "bank.txt", "-o", "papers.txt"}, "0\n9\n2\n-1\n3\n"},
  };
  const ProgramResult typed = run(all_typed);
  ASSERT_EQ(typed.exit_status, 0) << typed.output;
  const std::string typed_papers = read_file_bytes(at("papers.txt"));
  std::filesystem::remove(at("papers.txt"));
  for (const Case& c : table) {
    std::string name;
    for (const std::string& a : c.arguments) name += "[" + a + "]";
    SCOPED_TRACE(name);
    const ProgramResult r = run_with(c.arguments, c.keys);
    EXPECT_EQ(r.exit_status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    if (c.keys.find("0\n9\n") == std::string::npos) {
      EXPECT_EQ(r.output, typed.output);
    } else {
      // The refused "-1" leaves its second cell behind the "3" that is taken.
      EXPECT_NE(r.output.find(questions_prompt + "2\n" + tests_prompt + "31\n"), std::string::npos)
          << r.output;
    }
    // Same length: three papers of two questions, whichever questions were drawn.
    EXPECT_EQ(read_file_bytes(at("papers.txt")).size(), typed_papers.size());
    EXPECT_EQ(files(), (std::vector<std::string>{"bank.txt", "papers.txt"}));
    std::filesystem::remove(at("papers.txt"));
  }
}

TEST_F(GivenAnswersTest, ARefusedAnswerEndsTheRunAndSaysWhy) {
  write_file_bytes(at("empty.txt"), "");
  write_file_bytes(at("one.txt"), "A\n\n\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string keys;
    std::string error;
    std::string last_row;  // the screen's last row; empty: nothing drawn
  };
  const std::string long_name(256, 'n');
  const std::vector<Case> table = {
      // Refused by the bank itself, once it is indexed.
      {{"-b", "bank.txt", "-q", "3"},
       "",
       "vornex: --questions 3: the bank has 2 questions\n",
       questions_prompt + "3"},
      {{"-q", "2"},
       "one.txt\n",
       "vornex: --questions 2: the bank has 1 question\n",
       questions_prompt + "2"},
      {{"-q", "1", "-n", "1", "-o", "out.txt"},
       "empty.txt\n",
       "vornex: --questions 1: the bank has no questions\n",
       questions_prompt + "1"},
      // Never acceptable: refused before any file is touched, the missing bank included.
      {{"-b", "missing.txt", "-q", "0"},
       "",
       "vornex: --questions 0: not a whole number from 1 to 32767\n",
       ""},
      {{"-q", "-3"},
       "bank.txt\n",
       "vornex: --questions -3: not a whole number from 1 to 32767\n",
       ""},
      {{"-q", "40000"},
       "bank.txt\n",
       "vornex: --questions 40000: not a whole number from 1 to 32767\n",
       ""},
      {{"-q", "2.5"}, "", "vornex: --questions 2.5: not a whole number from 1 to 32767\n", ""},
      {{"-q", "12 apples"},
       "",
       "vornex: --questions 12 apples: not a whole number from 1 to 32767\n",
       ""},
      {{"--papers="}, "", "vornex: --papers : not a whole number from 1 to 32767\n", ""},
      {{"-n", "32768"}, "", "vornex: --papers 32768: not a whole number from 1 to 32767\n", ""},
      {{"-n", "99999999999999999999"},
       "",
       "vornex: --papers 99999999999999999999: not a whole number from 1 to 32767\n",
       ""},
      // The first refused value is told.
      {{"-q", "0", "-n", "0"},
       "",
       "vornex: --questions 0: not a whole number from 1 to 32767\n",
       ""},
      {{"-b", "   "}, "", "vornex: --bank    : a blank name\n", ""},
      {{"-o", ""}, "bank.txt\n1\n1\n", "vornex: --output : a blank name\n", ""},
      {{"-o", long_name},
       "",
       "vornex: --output " + long_name + ": longer than 255 characters\n",
       ""},
  };
  for (const Case& c : table) {
    std::string name;
    for (const std::string& a : c.arguments) name += "[" + a + "]";
    SCOPED_TRACE(name);
    const ProgramResult r = run_with(c.arguments, c.keys);
    EXPECT_EQ(r.exit_status, 65);
    EXPECT_EQ(r.errors, c.error);
    if (c.last_row.empty()) {
      EXPECT_EQ(r.output, "");
    } else {
      EXPECT_TRUE(r.output.ends_with(c.last_row + "\n")) << r.output;
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"bank.txt", "empty.txt", "one.txt"}));
  }
}

// A name as long as a prompt holds, 255 bytes, is taken for the bank and the output.
TEST_F(GivenAnswersTest, NamesOf255BytesAreTaken) {
  const std::string bank_name(255, 'b');
  const std::string output_name(255, 'o');
  write_file_bytes(at(bank_name), bank);
  const ProgramResult r = run_with({"-b", bank_name, "-q", "2", "-n", "1", "-o", output_name}, "");
  EXPECT_EQ(r.exit_status, 0) << r.errors << r.output;
  EXPECT_EQ(r.errors, "");
  EXPECT_NE(read_file_bytes(at(output_name)).find("Test Paper No.  1 "), std::string::npos);
  std::filesystem::remove(at(bank_name));
  std::filesystem::remove(at(output_name));
}

// With standard output and standard error in one file (2>&1), the refusal's line comes
// after the final screen, as it stands below the screen on a terminal.
TEST_F(GivenAnswersTest, ARefusedAnswerIsToldAfterTheFinalScreen) {
  ProgramRun r;
  r.directory = dir_;
  r.program = "/bin/sh";
  r.arguments = {"-c", "exec \"$0\" \"$@\" 2>&1", VORNEX_BINARY, "-b", "bank.txt", "-q", "3"};
  const ProgramResult result = run_program(r);
  EXPECT_EQ(result.exit_status, 65);
  EXPECT_TRUE(result.output.ends_with(questions_prompt +
                                      "3\nvornex: --questions 3: the bank has 2 questions\n"))
      << result.output;
}

// A given bank that is not there ends as a typed one does.
TEST_F(GivenAnswersTest, AGivenBankThatIsMissingIsError53) {
  const ProgramResult typed = run("missing.txt\n");
  const ProgramResult given = run_with({"-b", "missing.txt"}, "");
  EXPECT_EQ(given.exit_status, 53);
  EXPECT_EQ(given.output, typed.output);
}

}  // namespace
}  // namespace vornex
