// Another program in a folder that others may write: at the moment the run creates a work
// file, something else is put under its name (the tests' LD_PRELOAD shim plants it just
// before the program's own open); or, once the run has made the file, the name is given
// to another file. The run must never write into, empty, create or delete anything that
// is not its own work file, must never hang, and must never end as if all went well.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

const std::string bank = "Q one\r\n\r\nQ two\r\n\r\n\r\n";
const std::string victim_bytes = "the teacher's own file, mode 0644\r\n";
const std::string trap_70 = trap_row(70);

struct PlantCase {
  const char* name;
  const char* file;  // the work file's name
  const char* kind;  // symlink, hardlink, fifo, replace
  bool target_exists;
  // For "replace": the paper at whose start the name is given to the other file, while the
  // run keeps the work file's handle from the paper before; 0: at the first reopen.
  int at_paper = 0;
};

void PrintTo(const PlantCase& c, std::ostream* os) {
  *os << c.name;
}

class PlantedWorkFile : public ::testing::TestWithParam<PlantCase> {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    write_file_bytes(dir_ / "bank.txt", bank);
    // The other files live beside the folder, as a user's files elsewhere would.
    victim_ = dir_.string() + "-victim.txt";
    write_file_bytes(victim_, victim_bytes);
    ::chmod(victim_.c_str(), 0644);
    missing_ = dir_.string() + "-missing.txt";
  }
  void TearDown() override {
    fs::remove(victim_);
    fs::remove(missing_);
    remove_temp_dir(dir_);
  }

  fs::path dir_;
  fs::path victim_;
  fs::path missing_;
};

TEST_P(PlantedWorkFile, IsRefusedAndNothingElseIsTouched) {
  VORNEX_NEEDS_LINUX("the LD_PRELOAD fault shim's plants");
  const PlantCase& c = GetParam();
  ProgramRun r;
  r.directory = dir_;
  r.input = "bank.txt\n1\n2\nout.txt\n";
  r.timeout_ms = 5000;
  r.environment = {"LD_PRELOAD=" VORNEX_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
                   std::string("VORNEX_PLANT_FILE=") + c.file,
                   std::string("VORNEX_PLANT_KIND=") + c.kind,
                   "VORNEX_PLANT_TARGET=" + (c.target_exists ? victim_ : missing_).string()};
  if (c.at_paper > 0) {
    // Each paper reads the clock once, as it starts.
    r.environment.insert(r.environment.end(), {"VORNEX_PLANT_KIND=", "VORNEX_FAULT_CALL=clock",
                                               "VORNEX_FAULT_NTH=" + std::to_string(c.at_paper),
                                               "VORNEX_FAULT_ACTION=replace"});
  }
  const ProgramResult result = run_program(r);
  ASSERT_FALSE(result.timed_out) << "the run hung";
  EXPECT_EQ(result.exit_status, 70) << result.output;
  EXPECT_NE(result.output.find(trap_70), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Program Ended"), std::string::npos) << result.output;
  // The other file keeps its bytes and mode, and nothing is made where a link points.
  EXPECT_EQ(read_file_bytes(victim_), victim_bytes);
  struct stat st {};
  ASSERT_EQ(::stat(victim_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_FALSE(file_exists(missing_));
  // A file given the work file's name after the run made it is left there.
  if (std::string(c.kind) == "replace") {
    EXPECT_EQ(read_file_bytes(dir_ / c.file), victim_bytes);
  }
  // Papers written before the refusal can only hold the run's own bank.
  if (file_exists(dir_ / "out.txt")) {
    EXPECT_EQ(read_file_bytes(dir_ / "out.txt").find("victim"), std::string::npos);
  }
  // The paper that found the name given away gets no question (each paper has one).
  if (c.at_paper > 0) {
    const std::string papers = read_file_bytes(dir_ / "out.txt");
    int questions = 0;
    for (auto at = papers.find("Question No."); at != std::string::npos;
         at = papers.find("Question No.", at + 1)) {
      ++questions;
    }
    EXPECT_EQ(questions, c.at_paper - 1) << papers;
  }
}

const PlantCase plant_cases[] = {
    {"DataSymlinkToAFile", "KOVLAB1.DAT", "symlink", true},
    {"DataSymlinkToNothing", "KOVLAB1.DAT", "symlink", false},
    {"DataHardLink", "KOVLAB1.DAT", "hardlink", true},
    {"DataFifo", "KOVLAB1.DAT", "fifo", true},
    {"DataReplacedAfterIndexing", "KOVLAB1.DAT", "replace", true},
    {"IndexSymlinkToAFile", "KOVLAB1.IDX", "symlink", true},
    {"IndexSymlinkToNothing", "KOVLAB1.IDX", "symlink", false},
    {"IndexHardLink", "KOVLAB1.IDX", "hardlink", true},
    {"IndexFifo", "KOVLAB1.IDX", "fifo", true},
    {"IndexReplacedAfterIndexing", "KOVLAB1.IDX", "replace", true},
    {"DataReplacedWhileItsHandleIsKept", "KOVLAB1.DAT", "replace", true, 2},
    {"IndexReplacedWhileItsHandleIsKept", "KOVLAB1.IDX", "replace", true, 2},
};

INSTANTIATE_TEST_SUITE_P(Plants, PlantedWorkFile, ::testing::ValuesIn(plant_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// What an earlier run or another program left under the work files' names before the run
// starts: a link goes itself (its target stays), and anything that is not an ordinary file
// or a link is refused, never opened, so a FIFO there cannot make the run wait.
TEST(LeftOverWorkFiles, LinksGoThemselvesAndAnythingElseIsRefused) {
  VORNEX_NEEDS_LINUX("symbolic links and a FIFO");
  const fs::path dir = make_temp_dir();
  write_file_bytes(dir / "bank.txt", bank);
  const fs::path victim = dir.string() + "-victim.txt";
  write_file_bytes(victim, victim_bytes);
  fs::create_symlink(victim, dir / "KOVLAB1.DAT");
  fs::create_symlink(dir.string() + "-nowhere", dir / "KOVLAB1.IDX");
  ProgramRun r;
  r.directory = dir;
  r.input = "bank.txt\n1\n1\nout.txt\n";
  r.timeout_ms = 5000;
  ProgramResult result = run_program(r);
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(read_file_bytes(victim), victim_bytes);
  EXPECT_FALSE(fs::is_symlink(dir / "KOVLAB1.DAT"));
  EXPECT_FALSE(file_exists(dir.string() + "-nowhere"));

  ASSERT_EQ(::mkfifo((dir / "KOVLAB1.IDX").c_str(), 0666), 0);
  result = run_program(r);
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 70) << result.output;
  EXPECT_TRUE(fs::is_fifo(dir / "KOVLAB1.IDX"));
  fs::remove(victim);
  remove_temp_dir(dir);
}

}  // namespace
}  // namespace vornex
