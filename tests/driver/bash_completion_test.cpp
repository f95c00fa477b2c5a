// The bash completion (data/bash-completion/vornex): options from the program's --help,
// file names after the options that name a file, nothing after a number; and an install
// puts it where bash-completion looks.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

// Drives the completion function without an interactive shell: the fixture fills a folder with
// three files, and complete starts a bash that loads the script, sets the variables bash would
// set, calls _vornex and prints the candidates. The tests compare that text with what they expect.
// The last test instead installs the build under a temporary prefix and compares the installed
// script with this one.
const std::string completion = std::string(VORNEX_SOURCE_DIR) + "/data/bash-completion/vornex";

class BashCompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    write_file_bytes(dir_ / "bank.txt", "");
    write_file_bytes(dir_ / "bank two.txt", "");
    write_file_bytes(dir_ / "papers.txt", "");
  }
  void TearDown() override { remove_temp_dir(dir_); }

  // What bash offers for the words of a command line, the last one being completed; one
  // candidate a line.
  std::string complete(const std::vector<std::string>& words,
                       const std::string& program = VORNEX_BINARY) const {
    std::string script = "source \"$0\"; COMP_WORDS=(\"$1\"";
    for (std::size_t i = 0; i < words.size(); ++i)
      script += " \"${" + std::to_string(i + 2) + "}\"";
    script += "); COMP_CWORD=" + std::to_string(words.size()) +
              "; _vornex \"$1\"; printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
    ProgramRun r;
    r.program = "/bin/bash";
    r.arguments = {"--norc", "--noprofile", "-c", script, completion, program};
    r.arguments.insert(r.arguments.end(), words.begin(), words.end());
    r.directory = dir_;
    const ProgramResult result = run_program(r);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    return result.output;
  }

  std::filesystem::path dir_;
};

TEST_F(BashCompletionTest, CompletesOptionsAndFileNames) {
  struct Case {
    std::vector<std::string> words;
    std::string offered;
  };
  const std::vector<Case> table = {
      {{"--q"}, "--questions\n"},
      {{"--ch"}, "--check\n"},
      {{"--pa"}, "--page-break\n--papers\n"},
      {{"--ver"}, "--version\n"},
      {{"-b", "ba"}, "bank two.txt\nbank.txt\n"},
      {{"--bank", "p"}, "papers.txt\n"},
      {{"--output", "=", "pa"}, "papers.txt\n"},
      {{"--check", "bank."}, "bank.txt\n"},
      {{"-q", ""}, "\n"},
      {{"--papers", "1"}, "\n"},
      {{""}, "\n"},
  };
  for (const Case& c : table) {
    std::string name;
    for (const std::string& w : c.words) name += "[" + w + "]";
    SCOPED_TRACE(name);
    EXPECT_EQ(complete(c.words), c.offered);
  }
}

// Every option the program's --help lists is offered, from its --help and, where the
// program cannot be run (not on the PATH yet), from the completion's own list.
TEST_F(BashCompletionTest, OffersEveryOptionOfHelp) {
  ProgramRun r;
  r.arguments = {"--help"};
  std::istringstream help(run_program(r).output);
  std::set<std::string> listed;
  const std::regex option_row(R"(^  (-[A-Za-z], |    )(--[a-z-]+) .*)");
  for (std::string line; std::getline(help, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, option_row)) continue;
    if (m[1].str() != "    ") listed.insert(m[1].str().substr(0, 2));
    listed.insert(m[2].str());
  }
  ASSERT_GE(listed.size(), 10u);
  for (const std::string& program : {std::string(VORNEX_BINARY), std::string("/nonexistent")}) {
    SCOPED_TRACE(program);
    std::istringstream offered(complete({"-"}, program));
    std::set<std::string> options;
    for (std::string line; std::getline(offered, line);) options.insert(line);
    EXPECT_EQ(options, listed);
  }
}

TEST(BashCompletionInstall, GoesWhereBashCompletionLooks) {
  const std::filesystem::path prefix = make_temp_dir();
  const std::string build = VORNEX_BUILD_DIR;
  ProgramRun r;
  r.program = "/bin/sh";
  r.arguments = {"-c",
                 "cmake --install '" + build + "' --prefix '" + prefix.string() + "' >/dev/null"};
  r.timeout_ms = 60'000;
  const ProgramResult result = run_program(r);
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_EQ(read_file_bytes(prefix / "share/bash-completion/completions/vornex"),
            read_file_bytes(completion));
  remove_temp_dir(prefix);
}

}  // namespace
}  // namespace vornex
