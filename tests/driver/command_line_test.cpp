// The command line: --help and --version answer on standard output; --seed takes a tick
// count of the day; options give answers (tests/batch/given_answers_test.cpp runs them);
// the program takes no other arguments, so anything else is a usage error on standard
// error. None of these draws a screen or touches the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

constexpr const char* usage_line = "Usage: vornex [OPTION]...\n";

std::string bad_seed(const std::string& text) {
  return "vornex: --seed needs a tick count from 0 to 1573039, not '" + text + "'\n";
}

struct Case {
  std::vector<std::string> arguments;
  int status;
  std::string output_begins;  // empty: no output at all
  std::string errors_begin;   // empty: nothing on standard error
};

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir(); }
  void TearDown() override { remove_temp_dir(dir_); }

  ProgramResult run(std::vector<std::string> arguments) {
    ProgramRun r;
    r.arguments = std::move(arguments);
    r.directory = dir_;
    // Answers a run would take, so that a wrongly started run shows on standard output.
    r.input = "bank.txt\n";
    return run_program(r);
  }

  std::filesystem::path dir_;
};

TEST_F(CommandLineTest, AnswersWithoutDrawingAScreen) {
  const std::string version = version_row + "\n";
  const std::vector<Case> table = {
      {{"--help"}, 0, usage_line, ""},
      {{"-h"}, 0, usage_line, ""},
      {{"--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      {{"--version", "--help"}, 0, usage_line, ""},
      {{"--", "--help"}, 2, "", "vornex: takes no arguments: '--help'\n"},
      {{"--hlep"}, 2, "", "vornex: unknown option '--hlep'\n"},
      {{"-x"}, 2, "", "vornex: unknown option '-x'\n"},
      {{"-hV"}, 2, "", "vornex: unknown option '-hV'\n"},
      {{"--help=yes"}, 2, "", "vornex: unknown option '--help=yes'\n"},
      {{"--bank"}, 2, "", "vornex: option '--bank' needs a value\n"},
      {{"-q"}, 2, "", "vornex: option '-q' needs a value\n"},
      {{"--ban", "x"}, 2, "", "vornex: unknown option '--ban'\n"},
      {{"-q", "0", "bank.txt"}, 2, "", "vornex: takes no arguments: 'bank.txt'\n"},
      {{"-q", "5", "--help"}, 0, usage_line, ""},
      {{"bank.txt"}, 2, "", "vornex: takes no arguments: 'bank.txt'\n"},
      {{"--help", "bank.txt"}, 2, "", "vornex: takes no arguments: 'bank.txt'\n"},
      {{"-"}, 2, "", "vornex: takes no arguments: '-'\n"},
      {{""}, 2, "", "vornex: takes no arguments: ''\n"},
      // --seed takes a tick count of the day, the next argument or after '='.
      {{"--seed", "12", "--help"}, 0, usage_line, ""},
      {{"--seed=1573039", "-V"}, 0, version, ""},
      {{"--seed", "0", "bank.txt"}, 2, "", "vornex: takes no arguments: 'bank.txt'\n"},
      {{"--seed"}, 2, "", "vornex: option '--seed' needs a value\n"},
      {{"--seed="}, 2, "", bad_seed("")},
      {{"--seed", "1573040"}, 2, "", bad_seed("1573040")},
      {{"--seed=99999999999"}, 2, "", bad_seed("99999999999")},
      {{"--seed", "-1"}, 2, "", bad_seed("-1")},
      {{"--seed", "+5"}, 2, "", bad_seed("+5")},
      {{"--seed", " 5"}, 2, "", bad_seed(" 5")},
      {{"--seed", "5x"}, 2, "", bad_seed("5x")},
      {{"--seed", "&H10"}, 2, "", bad_seed("&H10")},
      {{"--help", "--seed", "x"}, 2, "", bad_seed("x")},
      {{"--seed", "x", "--check", "bank.txt"}, 2, "", bad_seed("x")},
      {{"--", "--seed", "5"}, 2, "", "vornex: takes no arguments: '--seed'\n"},
      // --check runs no papers: an answer beside it is a wrong command line.
      {{"--check", "bank.txt", "-b", "bank.txt"}, 2, "", "vornex: --check takes no answers\n"},
      {{"--check", "bank.txt", "-o", "out.txt"}, 2, "", "vornex: --check takes no answers\n"},
  };
  for (const Case& c : table) {
    std::string name;
    for (const std::string& a : c.arguments) name += "[" + a + "]";
    SCOPED_TRACE(name);
    const ProgramResult r = run(c.arguments);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_TRUE(r.output.starts_with(c.output_begins)) << r.output;
    if (c.output_begins.empty()) {
      EXPECT_EQ(r.output, "");
    }
    EXPECT_EQ(r.output.find(bank_prompt + "bank.txt"), std::string::npos) << r.output;
    if (c.errors_begin.empty()) {
      EXPECT_EQ(r.errors, "");
    } else {
      EXPECT_TRUE(r.errors.starts_with(c.errors_begin)) << r.errors;
      EXPECT_NE(r.errors.find(usage_line), std::string::npos) << r.errors;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "the folder was touched";
  }
}

TEST_F(CommandLineTest, HelpNamesThePromptsKeysWorkFilesBatchUseAndExitStatuses) {
  const ProgramResult r = run({"--help"});
  ASSERT_EQ(r.exit_status, 0);
  for (const char* text : {bank_prompt.c_str(), "No. of questions per test?", "No. of tests?",
                           "Output File Name:", "Backspace", "Esc", "Ctrl+C", "KOVLAB1.DAT",
                           "KOVLAB1.IDX", "standard input", "Exit status", "130", "vornex(1)"}) {
    EXPECT_NE(r.output.find(text), std::string::npos) << text;
  }
  // A short page: it fits a terminal of 80 columns.
  std::size_t start = 0;
  for (std::size_t end; (end = r.output.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << r.output.substr(start, end - start);
  }
}

// --version in the GNU form: the name and the project's version, the copyright line of
// the LICENSE file, then the licence that file grants and the disclaimer.
TEST_F(CommandLineTest, VersionIsTheProjectsInTheGnuForm) {
  const std::string source_dir = VORNEX_SOURCE_DIR;
  const std::string cmake = read_file_bytes(source_dir + "/CMakeLists.txt");
  const std::string marker = "project(vornex VERSION ";
  const auto at = cmake.find(marker);
  ASSERT_NE(at, std::string::npos);
  const std::string project_version =
      cmake.substr(at + marker.size(), cmake.find(' ', at + marker.size()) - at - marker.size());
  const std::string license = read_file_bytes(source_dir + "/LICENSE");
  ASSERT_TRUE(license.starts_with("MIT License\n")) << license.substr(0, 80);
  const std::string holder_marker = "\nCopyright (c) ";
  const auto holder_at = license.find(holder_marker);
  ASSERT_NE(holder_at, std::string::npos);
  const auto holder_from = holder_at + holder_marker.size();
  const std::string holder =
      license.substr(holder_from, license.find('\n', holder_from) - holder_from);
  const ProgramResult r = run({"--version"});
  ASSERT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output, "vornex " + project_version + "\n" + "Copyright (C) " + holder +
                          ".\n"
                          "License: MIT (Expat) <https://opensource.org/license/mit>\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n");
}

// Standard output that takes nothing (a full disk): the answer is not silently lost.
TEST_F(CommandLineTest, AnAnswerThatCannotBeWrittenEndsWithAnError) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    ProgramRun r;
    r.program = "/bin/sh";
    r.arguments = {"-c", "exec \"$0\" \"$1\" > /dev/full", VORNEX_BINARY, option};
    r.directory = dir_;
    const ProgramResult result = run_program(r);
    EXPECT_EQ(result.exit_status, 74);
    EXPECT_EQ(result.errors, "vornex: cannot write to standard output: No space left on device\n");
  }
}

}  // namespace
}  // namespace vornex
