// Windows' own rules for names and for runs that meet, in whole runs of the Windows program
// under Wine: a name found in any letter case, "\" and "/" alike, a drive's and a long full
// name, Windows' device names refused as the Linux program refuses a device, what stands
// under a work file's name beforehand, and a second run in the folder or on the output of
// another. Built only where the tests run the Windows program (VORNEX_WINDOWS_EXE).
//
// What Wine cannot show here, and a real Windows machine must: a MAX_PATH limit (Wine's
// wide calls have none, so the long names show only that the "\\?\" form reaches the
// right file), junctions (Wine 8.0 makes none, and the junction case skips), and
// symbolic links: a Unix symbolic link is to Wine an ordinary file, no reparse point, and
// a delete through a handle of it removes what it points to, so none is planted here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/batch_fixture.h"
#include "support/child_process.h"
#include "support/paper_numbers.h"
#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

const std::string bank = "Q one\r\n\r\nQ two\r\n\r\n\r\n";
constexpr const char* ended_line = "Program Ended";

// The files of `dir` by name, each with its bytes ("<dir>" for a folder).
std::map<std::string, std::string> listing(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] =
        entry.is_directory() ? "<dir>" : read_file_bytes(entry.path());
  }
  return files;
}

// `path` (a full Unix name) as Windows names it on Wine's drive Z:, which is Unix's root.
std::string on_drive_z(const fs::path& path) {
  std::string name = "Z:" + path.string();
  std::ranges::replace(name, '/', '\\');
  return name;
}

bool ended(pid_t pid) {
  const std::string stat = process_stat(pid);
  const auto after_name = stat.rfind(')');
  return after_name == std::string::npos || stat.compare(after_name, 3, ") Z") == 0;
}

class WindowsNames : public BatchRunTest {
 protected:
  void SetUp() override {
    if (!windows_program) GTEST_SKIP() << "Windows' own rules, for the Windows program";
    BatchRunTest::SetUp();
  }
  void TearDown() override {
    if (first_.pid > 0) {
      kill_session(first_.pid);
      finish_program(first_);
    }
    if (!dir_.empty()) BatchRunTest::TearDown();
  }

  // A run with every answer given as an option: one paper of one question.
  ProgramResult run_given(const std::string& bank_name, const std::string& output) const {
    ProgramRun r;
    r.directory = dir_;
    r.arguments = {"-b", bank_name, "-q", "1", "-n", "1", "-o", output, "--seed", "7"};
    return run_program(r);
  }

  RunningProgram first_;
};

// NTFS does not tell upper from lower case: the bank is found by a name in another case,
// and the output so named is the file already there, appended to, with no second file.
TEST_F(WindowsNames, ANameInAnotherLetterCaseIsTheSameFile) {
  write_file_bytes(at("Bank.TXT"), bank);
  write_file_bytes(at("Papers.txt"), "earlier\r\n");
  const ProgramResult r = run_given("bank.txt", "PAPERS.TXT");
  ASSERT_EQ(r.exit_status, 0) << r.output << r.errors;
  const auto files = listing(dir_);
  ASSERT_EQ(files.size(), 2U) << "files: " << testing::PrintToString(files);
  EXPECT_EQ(files.at("Bank.TXT"), bank);
  EXPECT_TRUE(files.at("Papers.txt").starts_with("earlier\r\nTest Paper No.  1 "))
      << files.at("Papers.txt");
}

// A bank and an output in a folder, named each way Windows takes: "\" and "/", the drive
// and the full name, and the full name from the current drive's root.
TEST_F(WindowsNames, FoldersAreSeparatedByEitherSlashAndNamedFromADrive) {
  fs::create_directory(at("sub"));
  write_file_bytes(at("sub") / "bank.txt", bank);
  struct Case {
    const char* name;
    std::string bank_name;
    std::string output;
  };
  const std::string full = on_drive_z(at("sub"));
  const std::vector<Case> cases = {
      {"Backslash", "sub\\bank.txt", "sub\\a.txt"},
      {"Slash", "sub/bank.txt", "sub/b.txt"},
      {"Mixed", "sub\\bank.txt", "sub/c.txt"},
      {"Drive", full + "\\bank.txt", full + "\\d.txt"},
      {"FromTheRoot", full.substr(2) + "\\bank.txt", full.substr(2) + "\\e.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult r = run_given(c.bank_name, c.output);
    EXPECT_EQ(r.exit_status, 0) << r.output << r.errors;
    const std::string last = c.output.substr(c.output.find_last_of("\\/") + 1);
    ASSERT_TRUE(file_exists(at("sub") / last));
    EXPECT_TRUE(read_file_bytes(at("sub") / last).starts_with("Test Paper No.  1 "));
  }
  EXPECT_EQ(listing(dir_).size(), 1U) << "only the folder";
}

// A bank and an output whose full names are longer than MAX_PATH (260), named from the
// current folder: Windows resolves no such name itself, so they go in their full form
// behind "\\?\". (A given answer is at most 255 characters, and Windows refuses a current
// folder past MAX_PATH, so the long full name comes from the current folder's own.)
TEST_F(WindowsNames, ANameLongerThanMaxPathReachesItsFile) {
  std::string relative;
  for (int i = 0; i < 4; ++i) relative += std::string(60, static_cast<char>('a' + i)) + "\\";
  std::string unix_relative = relative;
  std::ranges::replace(unix_relative, '\\', '/');
  const fs::path deep = dir_ / unix_relative;
  fs::create_directories(deep);
  write_file_bytes(deep / "bank.txt", bank);
  ASSERT_GT(on_drive_z(deep / "bank.txt").size(), 260U);
  const ProgramResult r = run_given(relative + "bank.txt", relative + "out.txt");
  EXPECT_EQ(r.exit_status, 0) << r.output << r.errors;
  EXPECT_NE(r.output.find(ended_line), std::string::npos) << r.output;
  ASSERT_TRUE(file_exists(deep / "out.txt"));
  EXPECT_TRUE(read_file_bytes(deep / "out.txt").starts_with("Test Paper No.  1 "));
}

// Names Linux takes as they are typed and Windows otherwise, at the prompts: trailing
// blanks and periods dropped (the bank itself, which as the output is refused as the
// bank), characters Windows takes in no name (76, as a name the file system cannot take on
// Linux), a device (54), a stream of another file (53), and bytes that are no UTF-8 (53).
// No file of any other name is made.
TEST_F(WindowsNames, NamesLinuxTakesAsTypedAreWindowsOwn) {
  write_file_bytes(at("bank.txt"), bank);
  struct Case {
    std::string typed;
    int as_bank;
    int as_output;
  };
  const std::vector<Case> cases = {
      {"bank.txt  ", 0, 70}, {"bank.txt..", 0, 70},    {"a|b", 76, 76},
      {"a>b", 76, 76},       {"a<b", 76, 76},          {"a\"b", 76, 76},
      {"NUL:", 54, 54},      {"papers.txt:1", 53, 53}, {"caf\xE9.txt", 53, 53},
  };
  for (const Case& c : cases) {
    for (const bool as_bank : {true, false}) {
      SCOPED_TRACE(c.typed + (as_bank ? " as the bank" : " as the output"));
      const std::string keys =
          as_bank ? c.typed + "\n1\n1\nout.txt\n" : "bank.txt\n1\n1\n" + c.typed + "\n";
      const ProgramResult r = run(keys);
      EXPECT_EQ(r.exit_status, as_bank ? c.as_bank : c.as_output) << r.output << r.errors;
      std::map<std::string, std::string> files = listing(dir_);
      EXPECT_EQ(files.erase("bank.txt"), 1U);
      for (const char* made : {"out.txt", "KOVLAB1.DAT", "KOVLAB1.IDX"}) {
        files.erase(made);
        fs::remove(at(made));
      }
      EXPECT_TRUE(files.empty()) << "made: " << testing::PrintToString(files);
    }
  }
}

// Windows' device names as the bank or the output end the run as a device given as a file
// does on Linux (/dev/null: 54), before anything of that name is opened or made.
TEST_F(WindowsNames, ADeviceNameIsRefusedAsADevice) {
  write_file_bytes(at("bank.txt"), bank);
  for (const char* device : {"CON", "NUL", "COM1", "aux.txt", "nul.txt", "Lpt1"}) {
    for (const bool as_bank : {true, false}) {
      SCOPED_TRACE(std::string(device) + (as_bank ? " as the bank" : " as the output"));
      const ProgramResult r =
          as_bank ? run_given(device, "out.txt") : run_given("bank.txt", device);
      EXPECT_EQ(r.exit_status, 54) << r.output << r.errors;
      EXPECT_NE(r.output.find(trap_row(54)), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("Test Paper No."), std::string::npos) << r.output;
      std::map<std::string, std::string> files = listing(dir_);
      // The output's refusal comes at its first paper, after the work files were made;
      // the trap leaves them, as on Linux.
      if (!as_bank) {
        EXPECT_EQ(files.erase("KOVLAB1.DAT"), 1U);
        EXPECT_EQ(files.erase("KOVLAB1.IDX"), 1U);
      }
      EXPECT_EQ(files, (std::map<std::string, std::string>{{"bank.txt", bank}}));
      fs::remove(at("KOVLAB1.DAT"));
      fs::remove(at("KOVLAB1.IDX"));
    }
  }
}

// A hard link left under a work file's name goes itself, as on Linux: the run makes its
// own file, and the file the link shared is kept as it was.
TEST_F(WindowsNames, AHardLinkLeftAsAWorkFileGoesAndItsFileStays) {
  write_file_bytes(at("bank.txt"), bank);
  const fs::path victim = dir_.string() + "-victim.txt";
  write_file_bytes(victim, "the user's file\r\n");
  for (const char* work_file : {"KOVLAB1.DAT", "KOVLAB1.IDX"}) {
    SCOPED_TRACE(work_file);
    fs::create_hard_link(victim, at(work_file));
    const ProgramResult r = run_given("bank.txt", "out.txt");
    EXPECT_EQ(r.exit_status, 0) << r.output << r.errors;
    EXPECT_EQ(read_file_bytes(victim), "the user's file\r\n");
    EXPECT_EQ(fs::hard_link_count(victim), 1U);
    EXPECT_FALSE(file_exists(at(work_file)));
  }
  fs::remove(victim);
}

// A junction under a work file's name, made by Windows' own tool, is refused (70) and the
// folder it leads to is left as it was.
TEST_F(WindowsNames, AJunctionAsAWorkFileIsRefused) {
  write_file_bytes(at("bank.txt"), bank);
  const fs::path target = dir_.string() + "-target";
  fs::create_directory(target);
  ProgramRun mklink;
  mklink.program = VORNEX_WINE_LOADER;
  mklink.directory = dir_;
  mklink.arguments = {"cmd", "/c", "mklink", "/J", "KOVLAB1.DAT", on_drive_z(target)};
  run_program(mklink);
  // Wine 8.0's mklink /J says "Failed to open" and makes nothing.
  if (!fs::exists(fs::symlink_status(at("KOVLAB1.DAT")))) {
    fs::remove(target);
    GTEST_SKIP() << "Wine made no junction: a real Windows machine must show this";
  }
  const ProgramResult r = run_given("bank.txt", "out.txt");
  EXPECT_EQ(r.exit_status, 70) << r.output << r.errors;
  EXPECT_TRUE(fs::is_empty(target));
  fs::remove_all(target);
}

// A second run in a folder where a first one waits at a prompt ends with 70 and the line
// that says why, and touches nothing; the first goes on as if alone. (Under --wait it waits
// and then goes on: WaitTest.InTheFolderOfAnotherRun runs under Wine too.)
TEST_F(WindowsNames, ASecondRunInTheFolderGets70) {
  write_file_bytes(at("bank.txt"), bank);
  ProgramRun first;
  first.directory = dir_;
  first.input = "bank.txt\n";
  start_program(first_, first);
  ASSERT_TRUE(wait_input_taken(first_));
  // The folder is the first run's from the bank's opening on; the index file comes after.
  for (int i = 0; i < 10'000 && !file_exists(at("KOVLAB1.IDX")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(file_exists(at("KOVLAB1.IDX")));

  const ProgramResult second = run_given("bank.txt", "second.txt");
  EXPECT_EQ(second.exit_status, 70) << second.output;
  EXPECT_NE(second.output.find(trap_row(70)), std::string::npos) << second.output;
  EXPECT_EQ(second.errors, "vornex: error 70: another run is working in this folder\n");
  EXPECT_FALSE(file_exists(at("second.txt")));
  EXPECT_EQ(read_file_bytes(at("bank.txt")), bank);

  write_input(first_, "1\n2\nfirst.txt\n");
  const ProgramResult a = finish_program(first_);
  EXPECT_EQ(a.exit_status, 0) << a.output;
  EXPECT_EQ(paper_numbers(read_file_bytes(at("first.txt"))), (std::vector<int>{1, 2}));
  EXPECT_FALSE(file_exists(at("KOVLAB1.DAT")));
  EXPECT_FALSE(file_exists(at("KOVLAB1.IDX")));
}

// A run whose output another run in another folder is writing ends with 70 at its first
// paper, as on Linux, and adds nothing to it: the file holds the first run's papers alone.
TEST_F(WindowsNames, AnOutputAnotherRunWritesGets70) {
  for (const char* folder : {"first", "second"}) {
    fs::create_directory(at(folder));
    std::string questions;
    for (int q = 1; q <= 5; ++q) questions += "Q " + std::to_string(q) + "\r\n\r\n";
    write_file_bytes(at(folder) / "bank.txt", questions + "\r\n");
  }
  const std::string output = at("papers.txt").string();
  // Not many more: Wine's server keeps a descriptor of each handle of a locked file the
  // run closes until the lock goes, and runs out of them near 10,000 papers.
  constexpr int papers = 4'000;
  ProgramRun first;
  first.directory = at("first");
  first.arguments = {"-b", "bank.txt", "-q", "5", "-n", std::to_string(papers), "-o", output};
  first.timeout_ms = 120'000;
  start_program(first_, first);
  const auto writing = [&] { return file_exists(output) && fs::file_size(output) > 0; };
  for (int i = 0; i < 10'000 && !writing(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(writing());

  ProgramRun second;
  second.directory = at("second");
  second.arguments = {"-b", "bank.txt", "-q", "1", "-n", "1", "-o", output};
  const ProgramResult r = run_program(second);
  ASSERT_FALSE(ended(first_.pid)) << "the first run ended before the second: more papers";
  EXPECT_EQ(r.exit_status, 70) << r.output << r.errors;
  EXPECT_NE(r.output.find(output_prompt + output + "\n" + trap_row(70)), std::string::npos)
      << r.output;

  const ProgramResult a = finish_program(first_);
  EXPECT_EQ(a.exit_status, 0) << a.output;
  const std::vector<int> numbers = paper_numbers(read_file_bytes(output));
  ASSERT_EQ(numbers.size(), static_cast<std::size_t>(papers));
  EXPECT_EQ(numbers.back(), papers);
}

// The output named as the file that standard output goes to, where Windows' own shell
// opened it (Wine gives a standard output that a Linux shell opened no file identity):
// refused with 70, as on Linux, and the screen is the file's only addition.
TEST_F(WindowsNames, StandardOutputsOwnFileIsNeverTheOutput) {
  write_file_bytes(at("bank.txt"), bank);
  write_file_bytes(at("screen.txt"), "earlier\r\n");
  // The command is a batch file's, where the program's full name stands in quotes as typed,
  // so that a blank in it does not split it: in an argument, a quote reaches cmd's command
  // line with the \ that Wine's loader puts before it, which cmd does not take away.
  write_file_bytes(at("to-screen.cmd"),
                   "@\"" + on_drive_z(VORNEX_WINDOWS_EXE) +
                       "\" -b bank.txt -q 1 -n 1 -o SCREEN.TXT >>screen.txt\r\n"
                       "@exit %errorlevel%\r\n");
  ProgramRun r;
  r.program = VORNEX_WINE_LOADER;
  r.directory = dir_;
  r.arguments = {"cmd", "/c", "to-screen.cmd"};
  const ProgramResult result = run_program(r);
  EXPECT_EQ(result.exit_status, 70) << result.output << result.errors;
  const std::string screen = read_file_bytes(at("screen.txt"));
  EXPECT_TRUE(screen.starts_with("earlier\r\n" + banner_row)) << screen;
  EXPECT_NE(screen.find(trap_row(70)), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Test Paper No."), std::string::npos) << screen;
}

// Names in UTF-8 on the command line reach the file calls as typed: Windows hands the
// program its command line in UTF-16, which the C run-time's argv would give in the ANSI
// code page ("é" as a Latin-1 byte, other letters as "?").
TEST_F(WindowsNames, CommandLineNamesAreTakenInUtf8) {
  const std::string bank_name =
      "caf\xC3\xA9 \xC5\x82\xC3\xB3"
      "d\xC5\xBA.txt";
  const std::string output = "wyniki \xD0\xBC\xE6\x97\xA5.txt";
  write_file_bytes(at(bank_name), bank);
  const ProgramResult r = run_given(bank_name, output);
  EXPECT_EQ(r.exit_status, 0) << r.output << r.errors;
  ASSERT_TRUE(file_exists(at(output)));
  EXPECT_TRUE(read_file_bytes(at(output)).starts_with("Test Paper No.  1 "));
}

}  // namespace
}  // namespace vornex
