// Names, lines and option values that hold bytes a terminal acts on (a window title, a
// screen clear, the C1 introducer 0x9B, a NUL) reach standard output and standard error only
// as \xNN escapes, whichever line quotes them: --check's findings, summary and error line, a
// refused answer, a wrong --seed, an unknown option, a stray argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

// An operating system command that retitles the window, a screen clear and the C1 form of
// the control sequence introducer.
const std::string hostile = "\x1b]0;x\a\x1b[2J\x9b";
const std::string hostile_shown = "\\x1B]0;x\\x07\\x1B[2J\\x9B";

const std::string bank_name = "bank" + hostile + ".txt";
const std::string bank_name_shown = "bank" + hostile_shown + ".txt";

// The bytes of `text` that a terminal would act on, each as \xNN; empty when there are none.
// (No text here holds a UTF-8 character of several bytes, so every byte from 0x80 to 0x9F
// counts.)
std::string acting_bytes(const std::string& text) {
  std::string found;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\n') || b == 0x7f || (b >= 0x80 && b <= 0x9f)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", b);
      found += escape;
    }
  }
  return found;
}

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string output_holds;  // empty: nothing asked of standard output
  std::string errors_hold;   // empty: nothing asked of standard error
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ControlBytes : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    // The first line is cut: what lies past its 80 bytes, with a NUL in it, is quoted.
    write_file_bytes(dir_ / bank_name, std::string(80, 'a') + hostile + std::string(1, '\0') +
                                           "end\r\n\r\nQ two\r\n\r\nlast\r\n");
  }
  void TearDown() override { remove_temp_dir(dir_); }
  std::filesystem::path dir_;
};

TEST_P(ControlBytes, ReachNoTerminalRaw) {
  const Case& c = GetParam();
  // No argument here holds a UTF-8 character of several bytes: a byte from 0x80 up is one
  // that is no UTF-8.
  const bool bytes_no_utf8 = std::ranges::any_of(c.arguments, [](const std::string& a) {
    return std::ranges::any_of(a, [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
  });
  if (windows_program && bytes_no_utf8) {
    GTEST_SKIP() << "a rule of Linux's: a Windows command line is UTF-16, which bytes that are "
                    "no UTF-8 have no form in";
  }
  ProgramRun r;
  r.arguments = c.arguments;
  r.directory = dir_;
  const ProgramResult result = run_program(r);
  EXPECT_EQ(result.exit_status, c.status) << result.output << result.errors;
  EXPECT_EQ(acting_bytes(result.output), "") << result.output;
  EXPECT_EQ(acting_bytes(result.errors), "") << result.errors;
  EXPECT_NE(result.output.find(c.output_holds), std::string::npos) << result.output;
  EXPECT_NE(result.errors.find(c.errors_hold), std::string::npos) << result.errors;
}

const std::string long_name = std::string(251, 'o') + "\x1b[2J" + "o";

const Case cases[] = {
    {"CheckFindingAndSummary",
     {"--check", bank_name},
     1,
     bank_name_shown + ":1: line of 95 bytes cut to its first 80; lost: \"" + hostile_shown +
         "\\x00end\"\n" + bank_name_shown + ": not UTF-8 but single-byte text",
     ""},
    {"CheckErrorLine",
     {"--check", "missing" + hostile},
     53,
     "",
     "vornex: missing" + hostile_shown + ": Error 53"},
    {"RefusedQuestions",
     {"-q", "\x1b[2J"},
     65,
     "",
     "vornex: --questions \\x1B[2J: not a whole number"},
    {"RefusedLongOutputName",
     {"-o", long_name},
     65,
     "",
     "vornex: --output " + std::string(251, 'o') + "\\x1B[2Jo: longer than 255 characters\n"},
    {"WrongSeed", {"--seed", "\x9b"}, 2, "", "not '\\x9B'\n"},
    {"UnknownOption",
     {"--" + hostile},
     2,
     "",
     "vornex: unknown option '--" + hostile_shown + "'\n"},
    {"StrayArgument",
     {bank_name},
     2,
     "",
     "vornex: takes no arguments: '" + bank_name_shown + "'\n"},
};

INSTANTIATE_TEST_SUITE_P(Lines, ControlBytes, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornex
