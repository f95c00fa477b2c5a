// Failures that come late or from below: a close, a write, a read or a sync that the system
// refuses (injected at the system-call edge by the tests' LD_PRELOAD shim, and the write,
// sync and close cases again by the fault build's seam in the file calls, which must give
// the same runs), the file size limit, and a standard output that takes nothing. None of
// them may end with "Program Ended" or status 0, and each is reported with its own error
// number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

// Two questions of two lines and one line; the bank ends with a spare empty line.
const std::string bank = "Q1 first\r\nQ1 second\r\n\r\nQ2 only\r\n\r\n\r\n";
const std::string keys = "bank.txt\n2\n2\nout.txt\n";
constexpr const char* saved_line = "Test papers generated and saved in out.txt";
constexpr const char* ended_line = "Program Ended";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Fault {
  std::string call;  // close, write, read or fsync
  std::string file;  // the end of the path of the files counted; empty: any
  int nth = 0;       // the counted call that fails; 0: none
  int error = EIO;   // 0: a write that writes nothing and returns 0
};

// How the fault reaches the run: the shim replaces the system's calls under the program
// as built (LD_PRELOAD); the seam is the fault build's hook in the file calls, the only
// way on Windows, for write, fsync and close.
enum class Injector { shim, seam };

const char* name_of(Injector injector) {
  return injector == Injector::shim ? "Shim" : "Seam";
}

void PrintTo(Injector injector, std::ostream* os) {
  *os << name_of(injector);
}

constexpr Injector both_injectors[] = {Injector::shim, Injector::seam};

class LateFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    write_file_bytes(at("bank.txt"), bank);
  }
  void TearDown() override { remove_temp_dir(dir_); }

  std::filesystem::path at(const std::string& name) const { return dir_ / name; }

  // A whole run with `fault` injected by `injector_`; the log of the counted calls in `log`.
  ProgramResult run_with(const Fault& fault, std::vector<std::string>* log = nullptr) {
    const std::filesystem::path log_path = dir_.parent_path() / (dir_.filename().string() + ".log");
    std::filesystem::remove(log_path);
    ProgramRun r;
    r.directory = dir_;
    r.input = input_;
    r.arguments = arguments_;
    if (injector_ == Injector::shim) {
      r.environment = {
          std::string("LD_PRELOAD=") + VORNEX_FAULT_SHIM,
          // The sanitizer build wants its runtime first; the shim only passes calls on.
          "ASAN_OPTIONS=verify_asan_link_order=0",
      };
    } else {
      r.program = VORNEX_FAULT_PROGRAM;
    }
    r.environment.insert(r.environment.end(),
                         {
                             "VORNEX_FAULT_CALL=" + fault.call,
                             "VORNEX_FAULT_FILE=" + fault.file,
                             "VORNEX_FAULT_NTH=" + std::to_string(fault.nth),
                             "VORNEX_FAULT_ERRNO=" + std::to_string(fault.error),
                             "VORNEX_FAULT_LOG=" + log_path.string(),
                             std::string("VORNEX_FAULT_ACTION=") + (fault.error == 0 ? "zero" : ""),
                         });
    ProgramResult result = run_program(r);
    if (log != nullptr) {
      *log =
          file_exists(log_path) ? lines_of(read_file_bytes(log_path)) : std::vector<std::string>{};
    }
    std::filesystem::remove(log_path);
    return result;
  }

  void clean_up_run() {
    for (const char* name : {"out.txt", "KOVLAB1.DAT", "KOVLAB1.IDX"})
      std::filesystem::remove(at(name));
  }

  std::filesystem::path dir_;
  std::string input_ = keys;
  std::vector<std::string> arguments_;
  Injector injector_ = Injector::shim;
};

// A case of `Case` run once with each injector. Under Wine a run that asks for the shim
// runs the faults program instead (support/wine_runs.h), the seam's very run, so only the
// seam's instance runs there.
template <typename Case>
class UnderEachInjector : public LateFailureTest,
                          public ::testing::WithParamInterface<std::tuple<Injector, Case>> {
 protected:
  void SetUp() override {
    LateFailureTest::SetUp();
    injector_ = std::get<0>(this->GetParam());
    if (injector_ == Injector::shim) VORNEX_NEEDS_LINUX("the fault shim itself");
  }
  const Case& the_case() const { return std::get<1>(this->GetParam()); }
};

// The name of a case run with each injector: the injector's, then the case's.
template <typename Info>
std::string injected_name(const Info& info) {
  return std::string(name_of(std::get<0>(info.param))) + std::get<1>(info.param).name;
}

bool holds_failed(const std::vector<std::string>& log) {
  for (const std::string& line : log) {
    if (line.ends_with(" failed")) return true;
  }
  return false;
}

// EIO (or ENOSPC) at every close of a file open for writing, one close per run, from the
// first to the last: each is reported by its error number, never as a normal end.
struct CloseCase {
  const char* name;
  int error;
  int expected;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.name;
}

class EveryClose : public UnderEachInjector<CloseCase> {};

TEST_P(EveryClose, FailingIsReportedAndNeverAnEnd) {
  VORNEX_NEEDS_FAULT("close");
  std::vector<std::string> log;
  const ProgramResult clean = run_with({"close", "", 0}, &log);
  ASSERT_EQ(clean.exit_status, 0) << clean.output;
  const int closes = static_cast<int>(log.size());
  // The work files while indexing and papers, the output and its lock at the end (the
  // output keeps its handle from one question to the next).
  ASSERT_GE(closes, 5);
  // The output's lock has a descriptor of its own, closed (and its close checked) by the
  // run itself, not left to the exit: the output is closed twice.
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.ends_with("/out.txt"); }),
            2)
      << "the output's closes";
  for (int n = 1; n <= closes; ++n) {
    clean_up_run();
    const ProgramResult r = run_with({"close", "", n, the_case().error}, &log);
    ASSERT_TRUE(holds_failed(log)) << "close " << n;
    EXPECT_EQ(r.exit_status, the_case().expected) << "close " << n << ": " << log[n - 1];
    EXPECT_EQ(r.output.find(ended_line), std::string::npos) << "close " << n << "\n" << r.output;
    EXPECT_NE(r.output.find(trap_row(the_case().expected)), std::string::npos)
        << "close " << n << ": " << log[n - 1] << "\n"
        << r.output;
  }
}

const CloseCase close_cases[] = {
    {"Eio", EIO, 57},
    {"Enospc", ENOSPC, 61},
};

INSTANTIATE_TEST_SUITE_P(Closes, EveryClose,
                         ::testing::Combine(::testing::ValuesIn(both_injectors),
                                            ::testing::ValuesIn(close_cases)),
                         [](const auto& info) { return injected_name(info); });

// One write or sync refused: the error number says why, and "saved" is never shown when
// the papers may not be on the disk.
struct SingleFault {
  const char* name;
  Fault fault;
  int expected;
  bool saved_shown;
};

void PrintTo(const SingleFault& c, std::ostream* os) {
  *os << c.name;
}

class OneFault : public UnderEachInjector<SingleFault> {};

TEST_P(OneFault, GivesItsErrorNumber) {
  VORNEX_NEEDS_FAULT(the_case().fault.call);
  if (std::string_view(the_case().name) == "FolderSyncEio") {
    VORNEX_LINUX_RULE("Windows syncs no folder: its entries are the file system's to keep");
  }
  Fault fault = the_case().fault;
  if (fault.file == "<folder>") fault.file = dir_.filename().string();
  std::vector<std::string> log;
  const ProgramResult r = run_with(fault, &log);
  ASSERT_TRUE(holds_failed(log));
  EXPECT_EQ(r.exit_status, the_case().expected) << r.output;
  EXPECT_NE(r.output.find(trap_row(the_case().expected)), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(saved_line) != std::string::npos, the_case().saved_shown) << r.output;
  EXPECT_EQ(r.output.find(ended_line), std::string::npos) << r.output;
}

const SingleFault single_faults[] = {
    {"FirstWorkFileWriteEio", {"write", "/KOVLAB1.DAT", 1, EIO}, 57, false},
    {"FirstWorkFileWriteEnospc", {"write", "/KOVLAB1.DAT", 1, ENOSPC}, 61, false},
    {"IndexFileWriteEio", {"write", "/KOVLAB1.IDX", 1, EIO}, 57, false},
    {"OutputWriteEio", {"write", "/out.txt", 1, EIO}, 57, false},
    {"OutputWriteEdquot", {"write", "/out.txt", 1, EDQUOT}, 61, false},
    // A write that writes nothing and says so with 0: the disk has no room left.
    {"OutputWriteWritesNothing", {"write", "/out.txt", 1, 0}, 61, false},
    {"WorkFileWriteWritesNothing", {"write", "/KOVLAB1.DAT", 1, 0}, 61, false},
    {"OutputSyncEio", {"fsync", "/out.txt", 1, EIO}, 57, false},
    {"OutputSyncEnospc", {"fsync", "/out.txt", 1, ENOSPC}, 61, false},
    {"FolderSyncEio", {"fsync", "<folder>", 1, EIO}, 57, false},
};

INSTANTIATE_TEST_SUITE_P(Faults, OneFault,
                         ::testing::Combine(::testing::ValuesIn(both_injectors),
                                            ::testing::ValuesIn(single_faults)),
                         [](const auto& info) { return injected_name(info); });

// The seam against the shim on a bank whose work files and papers take many writes each:
// the same fault at the same counted call makes the same run whichever injects it, with
// the same status, screen and line on standard error, the same calls counted, and the same
// bytes in every file the run leaves.
struct SameRunCase {
  const char* name;
  Fault fault;
};

void PrintTo(const SameRunCase& c, std::ostream* os) {
  *os << c.name;
}

class SeamAsShim : public LateFailureTest, public ::testing::WithParamInterface<SameRunCase> {
 protected:
  struct Outcome {
    ProgramResult result;
    std::vector<std::string> log;
    std::vector<std::string> files;  // the bytes of each of run_files; "-" when it is not there
  };
  static constexpr const char* run_files[] = {"out.txt", "KOVLAB1.DAT", "KOVLAB1.IDX"};

  Outcome run_by(Injector injector, const Fault& fault) {
    clean_up_run();
    injector_ = injector;
    Outcome outcome;
    outcome.result = run_with(fault, &outcome.log);
    for (const char* name : run_files)
      outcome.files.push_back(file_exists(at(name)) ? read_file_bytes(at(name)) : "-");
    return outcome;
  }
};

TEST_P(SeamAsShim, MakesTheSameRun) {
  VORNEX_NEEDS_LINUX("the fault shim itself, which the seam is held to");
  std::string big_bank;
  for (int q = 0; q < 6'000; ++q) {
    const std::string name = "Q" + std::to_string(q);
    big_bank += name + " first line of the question\r\n" + name + " second\r\n\r\n";
  }
  write_file_bytes(at("bank.txt"), big_bank);
  input_ = "bank.txt\n40\n6\nout.txt\n";
  arguments_ = {"--seed", "3"};
  Fault fault = GetParam().fault;
  if (fault.file == "<folder>") fault.file = dir_.filename().string();

  const Outcome shim = run_by(Injector::shim, fault);
  const Outcome seam = run_by(Injector::seam, fault);
  ASSERT_FALSE(shim.log.empty());
  EXPECT_EQ(holds_failed(shim.log), fault.nth > 0);
  EXPECT_EQ(seam.result.exit_status, shim.result.exit_status) << seam.result.output;
  EXPECT_EQ(seam.result.output, shim.result.output);
  EXPECT_EQ(seam.result.errors, shim.result.errors);
  EXPECT_EQ(seam.log, shim.log);
  for (std::size_t i = 0; i < std::size(run_files); ++i) {
    // Compared whole, but shown by their sizes: the files are large.
    EXPECT_TRUE(seam.files[i] == shim.files[i])
        << run_files[i] << ": " << seam.files[i].size() << " bytes by the seam, "
        << shim.files[i].size() << " by the shim";
  }
}

const SameRunCase same_run_cases[] = {
    {"EveryWriteCounted", {"write", "", 0}},
    {"OutputFullAtItsFirstWrite", {"write", "/out.txt", 1, ENOSPC}},
    {"OutputFullMidway", {"write", "/out.txt", 7, ENOSPC}},
    {"OutputOverQuotaLate", {"write", "/out.txt", 12, EDQUOT}},
    {"OutputWritesNothingMidway", {"write", "/out.txt", 5, 0}},
    {"OutputEioMidway", {"write", "/out.txt", 6, EIO}},
    {"WorkDataFileFullMidway", {"write", "/KOVLAB1.DAT", 100, ENOSPC}},
    {"WorkDataFileWritesNothingMidway", {"write", "/KOVLAB1.DAT", 50, 0}},
    {"WorkIndexFileEioMidway", {"write", "/KOVLAB1.IDX", 6, EIO}},
    {"EverySyncCounted", {"fsync", "", 0}},
    {"OutputSyncEio", {"fsync", "/out.txt", 1, EIO}},
    {"FolderSyncEnospc", {"fsync", "<folder>", 1, ENOSPC}},
    {"FolderThatCannotBeSynced", {"fsync", "<folder>", 1, EINVAL}},
    {"EveryCloseCounted", {"close", "", 0}},
    {"WorkDataFileCloseEio", {"close", "/KOVLAB1.DAT", 2, EIO}},
    {"OutputCloseEio", {"close", "/out.txt", 1, EIO}},
    {"OutputLockCloseEnospc", {"close", "/out.txt", 2, ENOSPC}},
};

INSTANTIATE_TEST_SUITE_P(Faults, SeamAsShim, ::testing::ValuesIn(same_run_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A read of a question's lines that fails: the paper holds everything before it, the
// question's label included, as when each text went out as it came, and the run ends with
// the read's error, the question's number on the screen. The work data file is larger than the disk
// buffers read whole, so each question's lines are a read of their own.
TEST_F(LateFailureTest, FailedReadOfLinesLeavesTheLabelBeforeIt) {
  VORNEX_NEEDS_FAULT("read");
  std::string big_bank;
  for (int q = 0; q < 27'000; ++q) {
    const std::string name = "Q" + std::to_string(q);
    big_bank += name + " first\r\n" + name + " second\r\n\r\n";
  }
  write_file_bytes(at("bank.txt"), big_bank);
  input_ = "bank.txt\n3\n1\nout.txt\n";
  arguments_ = {"--seed", "5"};
  std::vector<std::string> log;
  const ProgramResult clean = run_with({"read", "/KOVLAB1.DAT", 0}, &log);
  ASSERT_EQ(clean.exit_status, 0) << clean.output;
  const std::string paper = read_file_bytes(at("out.txt"));
  // The reads of the three questions' lines are the last ones.
  const int reads = static_cast<int>(log.size());
  ASSERT_GE(reads, 3);
  std::size_t label = 0;
  for (int question = 1; question <= 3; ++question) {
    SCOPED_TRACE(question);
    label = paper.find("Question No.", label);
    ASSERT_NE(label, std::string::npos);
    label = paper.find("\r\n", label) + 2;
    clean_up_run();
    const ProgramResult r = run_with({"read", "/KOVLAB1.DAT", reads - 3 + question}, &log);
    ASSERT_TRUE(holds_failed(log));
    EXPECT_EQ(r.exit_status, 57) << r.output;
    EXPECT_NE(r.output.find(trap_row(57)), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Question No.  " + std::to_string(question)), std::string::npos)
        << r.output;
    EXPECT_EQ(read_file_bytes(at("out.txt")), paper.substr(0, label));
  }
}

// The syncs of a run, seen through each injector.
class Syncs : public LateFailureTest, public ::testing::WithParamInterface<Injector> {
 protected:
  void SetUp() override {
    LateFailureTest::SetUp();
    injector_ = GetParam();
  }
};

INSTANTIATE_TEST_SUITE_P(Injectors, Syncs, ::testing::ValuesIn(both_injectors),
                         [](const auto& info) { return std::string(name_of(info.param)); });

// The output's data is synced, and its folder entry when this run created it, before the
// closing message; a file that was there already needs no folder sync.
TEST_P(Syncs, OutputIsSyncedBeforeTheClosingMessage) {
  VORNEX_NEEDS_FAULT("fsync");
  VORNEX_LINUX_RULE("Windows syncs no folder: its entries are the file system's to keep");
  std::vector<std::string> log;
  ProgramResult r = run_with({"fsync", "", 0}, &log);
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_NE(r.output.find(saved_line), std::string::npos);
  const std::string canonical = std::filesystem::canonical(dir_).string();
  EXPECT_EQ(log,
            (std::vector<std::string>{"fsync " + canonical + "/out.txt", "fsync " + canonical}));

  std::filesystem::remove(at("KOVLAB1.DAT"));
  std::filesystem::remove(at("KOVLAB1.IDX"));
  r = run_with({"fsync", "", 0}, &log);
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(log, (std::vector<std::string>{"fsync " + canonical + "/out.txt"}));
}

// A file system that cannot sync a folder (EINVAL) keeps its entries its own way: the
// run ends normally, the papers called saved.
TEST_P(Syncs, AFolderThatCannotBeSyncedIsNoFailure) {
  VORNEX_LINUX_RULE("Windows syncs no folder: its entries are the file system's to keep");
  std::vector<std::string> log;
  const ProgramResult r = run_with({"fsync", dir_.filename().string(), 1, EINVAL}, &log);
  ASSERT_TRUE(holds_failed(log));
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_NE(r.output.find(saved_line), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(ended_line), std::string::npos) << r.output;
}

// A file size limit with SIGXFSZ at its default action: the write past it fails like a
// write to a full disk (61), and the program is not killed by the signal.
TEST_F(LateFailureTest, FileSizeLimitGives61NotASignal) {
  VORNEX_NEEDS_LINUX("resource limits (prlimit)");
  ProgramRun r;
  r.program = "/usr/bin/prlimit";
  r.arguments = {"--fsize=300", VORNEX_BINARY};
  r.directory = dir_;
  r.input = keys;
  const ProgramResult result = run_program(r);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 61) << result.output;
  EXPECT_NE(result.output.find(trap_row(61)), std::string::npos) << result.output;
  EXPECT_EQ(std::filesystem::file_size(at("out.txt")), 300u);
}

// Batch mode's final screen into a standard output that takes nothing (/dev/full): a
// status that says so and one line on standard error. A run that failed keeps its own
// status, and its own line comes first.
struct FullOutputCase {
  const char* name;
  std::string keys;
  int expected;
  std::string failure_line;  // the run's own line on standard error; empty: none
};

void PrintTo(const FullOutputCase& c, std::ostream* os) {
  *os << c.name;
}

class FullStandardOutput : public LateFailureTest,
                           public ::testing::WithParamInterface<FullOutputCase> {};

TEST_P(FullStandardOutput, EndsWithAStatusAndOneLine) {
  ProgramRun r;
  r.program = "/bin/sh";
  r.arguments = {"-c", "exec \"$0\" > /dev/full", VORNEX_BINARY};
  r.directory = dir_;
  r.input = GetParam().keys;
  const ProgramResult result = run_program(r);
  EXPECT_EQ(result.exit_status, GetParam().expected);
  EXPECT_EQ(result.errors,
            GetParam().failure_line +
                "vornex: the final screen could not be written to standard output\n");
}

const FullOutputCase full_output_cases[] = {
    {"NormalRun", keys, 74, ""},
    {"MissingBank", "nothing.txt\n", 53, "vornex: error 53: the program cannot find nothing.txt\n"},
};

INSTANTIATE_TEST_SUITE_P(Screens, FullStandardOutput, ::testing::ValuesIn(full_output_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Memory that runs out at any point: from the Nth allocation on every one fails. The run
// never aborts: "Program too big" (status 1) when the start-up cannot get its memory, 7
// when the run cannot go on, and a normal end only with the papers whole.
TEST_F(LateFailureTest, MemoryRunningOutNeverAborts) {
  VORNEX_NEEDS_FAULT("new");
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 10'000) << "the run never got through";
    clean_up_run();
    const ProgramResult r = run_with({"new", "", n});
    ASSERT_EQ(r.signal, 0) << "allocation " << n;
    if (n == 1) {
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(r.output, "Program too big");
      continue;
    }
    if (r.exit_status == 0) {
      EXPECT_NE(r.output.find(ended_line), std::string::npos);
      EXPECT_EQ(lines_of(read_file_bytes(at("out.txt"))).size(),
                2u * (2 + (1 + 2 + 2) + (1 + 1 + 2)));
      break;
    }
    EXPECT_EQ(r.exit_status, 7) << "allocation " << n << "\n" << r.output << r.errors;
    EXPECT_EQ(r.output.find(ended_line), std::string::npos) << "allocation " << n;
  }
}

}  // namespace
}  // namespace vornex
