// The papers never land in the bank, nor in the file that standard output writes the final
// screen to: whatever name, letter case or link reaches it, such an output is refused with
// 70 when it is opened for the first paper, and the file stays byte for byte as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/batch_fixture.h"
#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

const std::string bank = "Q one\r\n\r\nQ two\r\n";

class OutputIdentityTest : public BatchRunTest {};

TEST_F(OutputIdentityTest, TheBankIsNeverTheOutput) {
  struct Case {
    const char* output;
    bool link;  // the output name is made a link to the bank
  };
  for (const Case c : {Case{"bank.txt", false}, Case{"BANK.TXT", false}, Case{"./bank.txt", false},
                       Case{"papers.txt", true}}) {
    SCOPED_TRACE(c.output);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    write_file_bytes(at("bank.txt"), bank);
    if (c.link) fs::create_symlink("bank.txt", at(c.output));
    ProgramRun r;
    r.directory = dir_;
    r.arguments = {"-b", "bank.txt", "-q", "1", "-n", "1", "-o", c.output};
    const ProgramResult result = run_program(r);
    EXPECT_EQ(result.exit_status, 70) << result.output;
    EXPECT_NE(result.output.find(trap_row(70)), std::string::npos) << result.output;
    EXPECT_EQ(result.errors, "vornex: error 70: " + std::string(c.output) +
                                 " is the bank, or the file standard output goes to: choose "
                                 "another name\n");
    EXPECT_EQ(read_file_bytes(at("bank.txt")), bank);
  }
}

// `-o /dev/stdout > screen.txt`: the final screen would be written at the start of the
// file over the papers.
TEST_F(OutputIdentityTest, StandardOutputsOwnFileIsNeverTheOutput) {
  // Wine gives a standard output that a Linux shell opened no file identity; the rule on
  // Windows is tested in windows_names_test.cpp, through Windows' own shell.
  VORNEX_NEEDS_LINUX("/dev/stdout, /proc and a standard output whose file Windows can name");
  for (const char* output : {"/dev/stdout", "/proc/self/fd/1", "screen.txt"}) {
    SCOPED_TRACE(output);
    write_file_bytes(at("bank.txt"), bank);
    write_file_bytes(at("screen.txt"), "earlier\r\n");
    ProgramRun r;
    r.program = "/bin/sh";
    r.arguments = {"-c", "exec \"$0\" -b bank.txt -q 1 -n 1 -o \"$1\" >>screen.txt", VORNEX_BINARY,
                   output};
    r.directory = dir_;
    const ProgramResult result = run_program(r);
    EXPECT_EQ(result.exit_status, 70);
    const std::string screen = read_file_bytes(at("screen.txt"));
    EXPECT_TRUE(screen.starts_with("earlier\r\nVornex Version")) << screen;
    EXPECT_NE(screen.find(trap_row(70)), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Test Paper No."), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace vornex
