// A failed batch run tells a script why on standard error, in exactly one line that names
// the file or folder concerned, while the final screen stays what it always was. A
// refused given answer keeps its own one line; a run ended by the break says nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/batch_fixture.h"
#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tmpfs_mount.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

// Two questions; the closing line is the one the indexer never uses.
constexpr std::string_view bank = "A\r\n\r\nB\r\n\r\n\r\n";

// A lock another run would hold, taken by the test on `path` until it goes.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << path;
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << path;
  }
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

// The screen up to the prompt of the bank's name, answered with `name`.
std::string screen_through_bank(const std::string& name) {
  return banner_row + "\n\n" + bank_prompt + name + "\n";
}

// The screen up to the output file's prompt, answered with `output`, for the bank above
// with one question per paper and one paper.
std::string screen_through_dialog(const std::string& output) {
  return screen_through_bank("bank.txt") + "Processing line:    4\n" + questions_prompt + "1\n" +
         tests_prompt + "1\n" + output_prompt + output + "\n";
}

class FailureLinesTest : public BatchRunTest {
 protected:
  void SetUp() override {
    BatchRunTest::SetUp();
    write_file_bytes(at("bank.txt"), bank);
  }

  // A run with every answer given as an option and nothing on standard input.
  ProgramResult run_given(const std::string& bank_name, const std::string& questions,
                          const std::string& output) const {
    ProgramRun r;
    r.directory = dir_;
    r.arguments = {"-b", bank_name, "-q", questions, "-n", "1", "-o", output};
    return run_program(r);
  }
};

TEST_F(FailureLinesTest, EachFailureWritesOneLineAndTheSameScreen) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
    std::string bank_name;
    std::string questions;
    std::string output;
    int status;
    std::string screen;
    std::string errors;
  };
  std::unique_ptr<HeldLock> lock;
  const std::vector<Case> cases = {
      {"MissingBank", nullptr, "missing.txt", "1", "out.txt", 53,
       screen_through_bank("missing.txt") + not_found_rows(),
       "vornex: error 53: the program cannot find missing.txt\n"},
      {"WorkFileOfAnotherRun",
       [&](const std::filesystem::path& dir) {
         write_file_bytes(dir / "KOVLAB1.DAT", "");
         lock = std::make_unique<HeldLock>(dir / "KOVLAB1.DAT");
       },
       "bank.txt", "1", "out.txt", 70, screen_through_bank("bank.txt") + trap_row(70) + "\n",
       "vornex: error 70: KOVLAB1.DAT is used by another run in this folder (run it in a folder "
       "you can write)\n"},
      {"FolderOfAnotherRun",
       [&](const std::filesystem::path& dir) { lock = std::make_unique<HeldLock>(dir); },
       "bank.txt", "1", "out.txt", 70, screen_through_bank("bank.txt") + trap_row(70) + "\n",
       "vornex: error 70: another run is working in this folder\n"},
      {"OutputIsAFolder",
       [](const std::filesystem::path& dir) { std::filesystem::create_directory(dir / "out"); },
       "bank.txt", "1", "out", 75, screen_through_dialog("out") + trap_row(75) + "\n",
       "vornex: error 75: out cannot be opened: access is denied, or it is a folder\n"},
      // The given answer's own line, and no other.
      {"RefusedAnswer", nullptr, "bank.txt", "5", "out.txt", 65,
       screen_through_bank("bank.txt") + "Processing line:    4\n" + questions_prompt + "5\n",
       "vornex: --questions 5: the bank has 2 questions\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The other run is a lock the test holds, a Linux one, which the Windows program's
    // locks never meet; windows_names_test.cpp has a real second run there.
    if (windows_program && std::string_view(c.name).ends_with("OfAnotherRun")) continue;
    if (c.prepare) c.prepare(dir_);
    const ProgramResult r = run_given(c.bank_name, c.questions, c.output);
    lock.reset();
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.output, c.screen);
    EXPECT_EQ(r.errors, c.errors);
    for (const char* work_file : {"KOVLAB1.DAT", "KOVLAB1.IDX"})
      std::filesystem::remove(at(work_file));
  }
}

// Input that ends before an answer ends the run as the break does: no line.
TEST_F(FailureLinesTest, AnEndByTheBreakSaysNothing) {
  const ProgramResult r = run("bank.txt\n");
  EXPECT_EQ(r.exit_status, 130);
  EXPECT_EQ(r.errors, "");
}

// A full disk names the file whose writes it refused, also when they go out at the end.
TEST_F(FailureLinesTest, AFullDiskNamesTheFileThatCouldNotGrow) {
  TmpfsMount disk;
  const std::string why = mount_tmpfs(disk, at("disk"), 1);
  if (!why.empty()) GTEST_SKIP() << why;
  // Room for the paper but its last byte.
  write_file_bytes(at("disk/out.txt"), std::string(tmpfs_page - 125, 'e'));
  const ProgramResult r = run_given("bank.txt", "1", "disk/out.txt");
  unmount_tmpfs(disk);
  EXPECT_EQ(r.exit_status, 61);
  EXPECT_TRUE(r.output.ends_with(trap_row(61) + "\n")) << r.output;
  EXPECT_EQ(r.errors, "vornex: error 61: the disk is full: disk/out.txt cannot grow\n");
}

}  // namespace
}  // namespace vornex
