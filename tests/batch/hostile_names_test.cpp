// Hostile names for the bank and the output file: directories, missing paths, devices,
// special files, names the running user may not touch, very long names and names full of
// blanks, UTF-8 bytes and shell metacharacters. Names are opened literally; a refused name
// ends the run with its error number and leaves every file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/batch_fixture.h"
#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"
#include "support/work_file_bytes.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

std::string trap(int16_t number) {
  return trap_row(number) + "\n";
}

const std::string not_found_lines = not_found_rows();

const std::string banner_rows = banner_row + "\n\n";
const std::string bank = "Q one\r\n";  // one question of one line
const std::string work_data = padded("Q one");
const std::string work_index = index_record(1, 1);
const std::string paper =
    "Test Paper No.  1 \r\n\r\nQuestion No.  1 \r\n" + padded("Q one") + "\r\n\r\n\r\n";

// Every entry of a directory: a file's bytes, "<dir>" for a directory, "<other>" else.
std::map<std::string, std::string> listing(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      entries[name] = "<dir>";
    } else if (entry.is_regular_file()) {
      entries[name] = read_file_bytes(entry.path());
    } else {
      entries[name] = "<other>";
    }
  }
  return entries;
}

// The report of an error kept from the trap ends with the program position, a number
// that moves with the code; the rest is exact.
void expect_unhandled_report(const std::string& output, const std::string& before, int number) {
  const std::string start = before + "\nError " + std::to_string(number) + " at pgm-ctr: ";
  ASSERT_EQ(output.substr(0, start.size()), start) << output;
  EXPECT_TRUE(std::regex_match(output.substr(start.size()), std::regex("[0-9]+\n"))) << output;
}

class HostileNamesTest : public BatchRunTest {
 protected:
  void SetUp() override {
    BatchRunTest::SetUp();
    fs::create_directory(dir_ / "sub");
  }
};

// Names refused as the question bank: the open fails right after the prompt, before any
// work file is touched.
struct BankNameCase {
  const char* name;
  std::string typed;
  int exit_status;
  std::string after_prompt;            // the screen below the prompt row; "" for the 244 report
  const char* windows_rule = nullptr;  // where Windows' rule for the name is another
};

void PrintTo(const BankNameCase& c, std::ostream* os) {
  *os << '"' << c.typed << '"';
}

std::vector<BankNameCase> bank_name_cases() {
  std::vector<BankNameCase> cases = {
      {"Directory", "sub", 75, trap(75)},
      {"MissingDirectory", "nowhere/bank.txt", 76, trap(76)},
      {"MissingDirectoryOfAFile", "bank.txt/x", 76, trap(76)},
      {"Star", "*.txt", 64, trap(64)},
      {"QuestionMark", "bank?txt", 64, trap(64)},
      // Blanks are part of the name: "  bank.txt" is not "bank.txt".
      {"LeadingBlanksNameAnotherFile", "  bank.txt", 53, not_found_lines},
      {"TrailingBlanksNameAnotherFile", "bank.txt  ", 53, not_found_lines,
       "Windows drops a name's trailing blanks"},
      // Not a device name: a file of that name is looked for.
      {"NulIsAnOrdinaryName", "NUL:", 53, not_found_lines, "Windows' NUL: is a device (54)"},
      // One run for each way a device name ends the open; which names are devices is
      // the device name table's own test (services/device_names_test.cpp).
      {"Keyboard", "kybd:", 54, trap(54)},
      {"DeviceThatCannotBeRead", "Lpt2:", 54, trap(54)},
      {"SerialPort", "cOm3:", 244, ""},
  };
  return cases;
}

class RefusedBankName : public HostileNamesTest,
                        public ::testing::WithParamInterface<BankNameCase> {};

TEST_P(RefusedBankName, EndsAtTheOpenAndTouchesNothing) {
  const BankNameCase& c = GetParam();
  if (windows_program && c.windows_rule != nullptr) {
    GTEST_SKIP() << "a rule of Linux's: " << c.windows_rule;
  }
  write_file_bytes(at("bank.txt"), bank);
  const ProgramResult result = run(c.typed + "\n");
  EXPECT_EQ(result.exit_status, c.exit_status);
  // The screen as written shows no trailing blanks.
  const std::string shown = c.typed.substr(0, c.typed.find_last_not_of(' ') + 1);
  const std::string screen = banner_rows + bank_prompt + shown + "\n";
  if (c.exit_status == 244) {
    expect_unhandled_report(result.output, screen, 244);
  } else {
    EXPECT_EQ(result.output, screen + c.after_prompt);
  }
  const std::map<std::string, std::string> files = {{"bank.txt", bank}, {"sub", "<dir>"}};
  EXPECT_EQ(listing(dir_), files);
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedBankName, ::testing::ValuesIn(bank_name_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Names refused as the output file: the first paper's open fails before its status row, so
// the trap's line takes row 8; the work files stay for the trap as always.
struct OutputNameCase {
  const char* name;
  std::string typed;
  int exit_status;
};

void PrintTo(const OutputNameCase& c, std::ostream* os) {
  *os << '"' << c.typed << '"';
}

std::vector<OutputNameCase> output_name_cases() {
  std::vector<OutputNameCase> cases = {
      {"Directory", "sub", 75},
      {"MissingDirectory", "nowhere/out.txt", 76},
      {"Star", "out*.txt", 64},
      {"QuestionMark", "out?.txt", 64},
      {"DevNull", "/dev/null", 54},
      {"DevZero", "/dev/zero", 54},
      // Every device name is refused alike (services/device_names_test.cpp says which are).
      {"Device", "Scrn:", 54},
  };
  return cases;
}

class RefusedOutputName : public HostileNamesTest,
                          public ::testing::WithParamInterface<OutputNameCase> {};

TEST_P(RefusedOutputName, EndsAtTheFirstPaperAndWritesNothing) {
  const OutputNameCase& c = GetParam();
  write_file_bytes(at("bank.txt"), bank);
  const ProgramResult result = run("bank.txt\n1\n1\n" + c.typed + "\n");
  EXPECT_EQ(result.exit_status, c.exit_status);
  EXPECT_EQ(result.output, banner_rows + bank_prompt + "bank.txt\nProcessing line:    1\n" +
                               questions_prompt + "1\n" + tests_prompt + "1\n" + output_prompt +
                               c.typed + "\n" + trap(c.exit_status));
  const std::map<std::string, std::string> files = {{"bank.txt", bank},
                                                    {"sub", "<dir>"},
                                                    {"KOVLAB1.DAT", work_data},
                                                    {"KOVLAB1.IDX", work_index}};
  EXPECT_EQ(listing(dir_), files);
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedOutputName, ::testing::ValuesIn(output_name_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Character devices and a pipe as the bank: read as text, byte by byte as they come.
TEST_F(HostileNamesTest, DevZeroAsBankIsALineTooLongAtTheFirstRead) {
  VORNEX_NEEDS_LINUX("Linux's /dev/zero");
  const auto started = std::chrono::steady_clock::now();
  const ProgramResult result = run("/dev/zero\n");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(result.exit_status, 15);
  EXPECT_EQ(result.output, banner_rows + bank_prompt + "/dev/zero\nProcessing line:\n" + trap(15));
  // The work data file was created for the first question; nothing reached it.
  const std::map<std::string, std::string> files = {{"sub", "<dir>"}, {"KOVLAB1.DAT", ""}};
  EXPECT_EQ(listing(dir_), files);
}

TEST_F(HostileNamesTest, DevNullAsBankIsAnEmptyBank) {
  VORNEX_NEEDS_LINUX("Linux's /dev/null");
  const ProgramResult result = run("/dev/null\n");
  // No question: the dialog asks, and the input ends there.
  EXPECT_EQ(result.exit_status, 130);
  EXPECT_EQ(result.output, banner_rows + bank_prompt +
                               "/dev/null\n\n"
                               "No. of questions per test?\n");
  const std::map<std::string, std::string> files = {{"sub", "<dir>"}, {"KOVLAB1.IDX", ""}};
  EXPECT_EQ(listing(dir_), files);
}

TEST_F(HostileNamesTest, FifoAsBankIsReadToItsWritersEnd) {
  VORNEX_NEEDS_LINUX("a FIFO");
  const fs::path fifo = at("bank.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = "Piped question\r\nsecond line\r\n\r\n";
  // The writer waits for the program to open the pipe, writes a small bank and closes it.
  std::thread writer([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int fd = -1;
    while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (fd < 0) return;
    [[maybe_unused]] const auto written = write(fd, text.data(), text.size());
    close(fd);
  });
  const ProgramResult result = run("bank.fifo\n1\n1\nout.txt\n");
  writer.join();
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output, banner_rows + bank_prompt + "bank.fifo\nProcessing line:    2\n" +
                               questions_prompt + "1\n" + tests_prompt + "1\n" + output_prompt +
                               "out.txt\n" +
                               "Generating Test Paper No. : 1     Question No.  1\n"
                               "\n"
                               "Test papers generated and saved in out.txt\n"
                               "\n"
                               "Program Ended\n");
  const std::map<std::string, std::string> files = {
      {"sub", "<dir>"},
      {"bank.fifo", "<other>"},
      {"out.txt", "Test Paper No.  1 \r\n\r\nQuestion No.  1 \r\n" + padded("Piped question") +
                      "\r\n" + padded("second line") + "\r\n\r\n\r\n"}};
  EXPECT_EQ(listing(dir_), files);
}

// Names that are odd but valid: each serves as the bank and, with ".out" added, as the
// output file. Nothing is interpreted: no other file appears.
struct LiteralNameCase {
  const char* name;
  std::string file_name;
  const char* windows_rule = nullptr;  // why Windows has no file of that name
};

const std::vector<LiteralNameCase> literal_name_cases = {
    {"Spaces", "my bank file.txt"},
    {"LeadingBlanks", "  bank.txt"},
    {"TrailingBlanks", "bank.txt  ", "Windows drops a name's trailing blanks"},
    {"Utf8",
     "Pr\xC3\xBC"
     "fung \xE6\x97\xA5\xE6\x9C\xAC.txt"},
    {"Latin1Byte", "caf\xE9.txt",
     "Windows' names are UTF-16, which bytes that are no UTF-8 have no form in"},
    {"CommandSubstitution", "$(touch pwned).txt"},
    {"Backquotes", "`touch pwned`.txt"},
    {"Semicolon", "a;touch pwned"},
    {"Pipe", "a|touch pwned", "Windows takes no | in a name"},
    {"Redirection", "a>pwned", "Windows takes no > in a name"},
    {"AmpersandAndQuotes", "a&'b'\"c\"", "Windows takes no \" in a name"},
    {"Dollar", "$HOME"},
    {"Backslash", "a\\b", "Windows' \\ separates folders"},
    {"Tilde", "~"},
    {"Dash", "-rf"},
};

void PrintTo(const LiteralNameCase& c, std::ostream* os) {
  *os << c.name;
}

class LiteralName : public HostileNamesTest,
                    public ::testing::WithParamInterface<LiteralNameCase> {};

TEST_P(LiteralName, IsOpenedAsTyped) {
  if (windows_program && GetParam().windows_rule != nullptr) {
    GTEST_SKIP() << "a rule of Linux's: " << GetParam().windows_rule;
  }
  const std::string name = GetParam().file_name;
  write_file_bytes(at(name), bank);
  const ProgramResult result = run(name + "\n1\n1\n" + name + ".out\n");
  EXPECT_EQ(result.exit_status, 0) << result.output;
  const std::map<std::string, std::string> files = {
      {"sub", "<dir>"}, {name, bank}, {name + ".out", paper}};
  EXPECT_EQ(listing(dir_), files);
}

INSTANTIATE_TEST_SUITE_P(Names, LiteralName, ::testing::ValuesIn(literal_name_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileNamesTest, TypedNamesStopAt255Characters) {
  // The line editor takes 255 characters; the rest of a 300-character name is not taken,
  // so both names give the file named by the first 255, the longest name a directory holds.
  const std::string longest_bank(255, 'n');
  const std::string longest_output(255, 'o');
  const std::string rest(45, 'x');
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut);
    remove_temp_dir(dir_);
    dir_ = make_temp_dir();
    write_file_bytes(at(longest_bank), bank);
    const std::string tail = cut ? rest : "";
    const ProgramResult result =
        run(longest_bank + tail + "\n1\n1\n" + longest_output + tail + "\n");
    EXPECT_EQ(result.exit_status, 0) << result.output;
    // The name does not fit behind the closing text: it goes on from column 36 and runs
    // over into the next rows.
    EXPECT_TRUE(result.output.ends_with(
        "Test papers generated and saved in " + std::string(45, 'o') + "\n" + std::string(80, 'o') +
        "\n" + std::string(80, 'o') + "\n" + std::string(50, 'o') + "\n\nProgram Ended\n"))
        << result.output;
    const std::map<std::string, std::string> files = {{longest_bank, bank},
                                                      {longest_output, paper}};
    EXPECT_EQ(listing(dir_), files);
  }
}

// Access refused to an ordinary user: the program runs as "nobody" while root arranges
// files it may not read or write.
class AccessDenied : public HostileNamesTest {
 protected:
  void SetUp() override {
    VORNEX_NEEDS_LINUX("another user (setpriv)");
    if (geteuid() != 0) GTEST_SKIP() << "arranging another user's files needs root (CI has it)";
    HostileNamesTest::SetUp();
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(dir_ / "sub", fs::perms::all);
  }
  ProgramResult run_as_nobody(const fs::path& directory, const std::string& keys) {
    ProgramRun r;
    r.program = "/usr/bin/setpriv";
    r.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", VORNEX_BINARY};
    r.directory = directory;
    r.input = keys;
    return run_program(r);
  }
};

const std::string dialog_rows = bank_prompt + "bank.txt\nProcessing line:    1\n" +
                                questions_prompt + "1\n" + tests_prompt + "1\n";

TEST_F(AccessDenied, UnreadableBankIs75) {
  write_file_bytes(at("bank.txt"), bank);
  fs::permissions(at("bank.txt"), fs::perms::none);
  const ProgramResult result = run_as_nobody(dir_, "bank.txt\n");
  EXPECT_EQ(result.exit_status, 75);
  EXPECT_EQ(result.output, banner_rows + bank_prompt + "bank.txt\n" + trap(75));
  const std::map<std::string, std::string> files = {{"bank.txt", bank}, {"sub", "<dir>"}};
  EXPECT_EQ(listing(dir_), files);
}

TEST_F(AccessDenied, ReadOnlyOutputFileIs75AndUnchanged) {
  write_file_bytes(at("bank.txt"), bank);
  const std::string earlier = "Test Paper No.  1 \r\n\r\n";
  write_file_bytes(at("out.txt"), earlier);
  fs::permissions(at("out.txt"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const ProgramResult result = run_as_nobody(dir_, "bank.txt\n1\n1\nout.txt\n");
  EXPECT_EQ(result.exit_status, 75);
  EXPECT_EQ(result.output, banner_rows + dialog_rows + output_prompt + "out.txt\n" + trap(75));
  EXPECT_EQ(read_file_bytes(at("out.txt")), earlier);
  EXPECT_EQ(read_file_bytes(at("KOVLAB1.DAT")), work_data);
}

TEST_F(AccessDenied, OutputInADirectoryWithoutWriteIs75) {
  write_file_bytes(at("bank.txt"), bank);
  fs::permissions(at("sub"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  const ProgramResult result = run_as_nobody(dir_, "bank.txt\n1\n1\nsub/out.txt\n");
  EXPECT_EQ(result.exit_status, 75);
  EXPECT_EQ(result.output, banner_rows + dialog_rows + output_prompt + "sub/out.txt\n" + trap(75));
  EXPECT_TRUE(fs::is_empty(at("sub")));
}

TEST_F(AccessDenied, WorkFilesInACurrentDirectoryWithoutWriteAre75) {
  write_file_bytes(at("sub/bank.txt"), bank);
  fs::permissions(at("sub"),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const ProgramResult result = run_as_nobody(at("sub"), "bank.txt\n");
  EXPECT_EQ(result.exit_status, 75);
  EXPECT_EQ(result.output, banner_rows + bank_prompt + "bank.txt\nProcessing line:\n" + trap(75));
  const std::map<std::string, std::string> files = {{"bank.txt", bank}};
  EXPECT_EQ(listing(at("sub")), files);
}

TEST_F(AccessDenied, ReadOnlyStaleWorkFilesAre75AndStay) {
  // A file without write permission counts as read-only and is not deleted, even where
  // the directory would let it go.
  write_file_bytes(at("bank.txt"), bank);
  const std::string stale = padded("old question");
  write_file_bytes(at("KOVLAB1.DAT"), stale);
  fs::permissions(at("KOVLAB1.DAT"), fs::perms::owner_read | fs::perms::others_read);
  const ProgramResult result = run_as_nobody(dir_, "bank.txt\n");
  EXPECT_EQ(result.exit_status, 75);
  EXPECT_EQ(result.output, banner_rows + bank_prompt + "bank.txt\n" + trap(75));
  const std::map<std::string, std::string> files = {
      {"bank.txt", bank}, {"sub", "<dir>"}, {"KOVLAB1.DAT", stale}};
  EXPECT_EQ(listing(dir_), files);
}

}  // namespace
}  // namespace vornex
