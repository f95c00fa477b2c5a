// A second run beside the first, as a teacher with two terminal windows or a shared folder
// meets it, and names that would make a run take a file for one of its work files. The
// first run is held at a known point (reading a FIFO bank the test keeps open, or stopped
// with SIGSTOP while it writes its papers), the second is run to its end, then the first is
// let go. The second run must end with 70 and leave every file as it was; the first must
// end normally with papers drawn from its own bank only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/program_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

const std::string trap_70 = trap_row(70);

// Every ordinary file under `dir` (not into subfolders) with its bytes.
std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && !entry.is_symlink()) {
      files[entry.path().filename().string()] = read_file_bytes(entry.path());
    }
  }
  return files;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The 80-character question lines of a paper file; everything else is a header, a label
// or an empty line.
std::vector<std::string> question_lines_of(const std::string& papers) {
  std::vector<std::string> found;
  for (const std::string& line : lines_of(papers)) {
    if (line.empty() || line.starts_with("Test Paper No. ") || line.starts_with("Question No. ")) {
      continue;
    }
    found.push_back(line);
  }
  return found;
}

std::string padded80(std::string text) {
  text.resize(80, ' ');
  return text;
}

bool wait_for(const std::function<bool()>& holds, int timeout_ms = 5000) {
  const int until = monotonic_now_ms() + timeout_ms;
  while (!holds()) {
    if (monotonic_now_ms() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Whether process `pid` waits for its FIFO bank: in a read of the pipe, or in the poll
// that comes before it.
bool reads_a_pipe(pid_t pid) {
  const fs::path wchan = "/proc/" + std::to_string(pid) + "/wchan";
  if (!file_exists(wchan)) return false;
  const std::string where = read_file_bytes(wchan);
  return where.find("pipe") != std::string::npos || where.find("poll") != std::string::npos;
}

// Whether process `pid` has stopped (a SIGSTOP takes effect some time after it is sent; a
// write under way finishes first).
bool has_stopped(pid_t pid) {
  const std::string stat = read_file_bytes("/proc/" + std::to_string(pid) + "/stat");
  const auto after_name = stat.rfind(')');
  return after_name != std::string::npos && after_name + 2 < stat.size() &&
         stat[after_name + 2] == 'T';
}

class ConcurrentRunsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir(); }
  void TearDown() override {
    if (fifo_writer_ >= 0) ::close(fifo_writer_);
    if (first_.pid > 0) {
      ::kill(first_.pid, SIGKILL);
      finish_program(first_);
    }
    remove_temp_dir(dir_);
  }
  fs::path at(const std::string& name) const { return dir_ / name; }

  // Starts the first run on a FIFO bank and feeds it one question; returns once it reads
  // the FIFO again, with the work folder's lock taken and its work files on disk. `how`
  // gives the program, its arguments and the environment, when they are not the usual.
  void start_first_on_fifo(const fs::path& folder, const ProgramRun& how = {}) {
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((folder / "fifo").c_str(), 0666), 0);
    ProgramRun r = how;
    r.directory = folder;
    r.input = "fifo\n1\n3\nout1.txt\n";
    start_program(first_, r);
    write_input(first_, "");  // the keys go into the pipe now
    ASSERT_TRUE(wait_for([&] {
      fifo_writer_ = ::open((folder / "fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return fifo_writer_ >= 0;
    })) << "the first run never opened its bank";
    feed_fifo("A one\r\n\r\nA two\r\n\r\n");
    ASSERT_TRUE(wait_for([&] { return file_exists(folder / "KOVLAB1.IDX"); }));
    ASSERT_TRUE(wait_for([&] { return reads_a_pipe(first_.pid); }));
  }
  void feed_fifo(const std::string& bytes) {
    ASSERT_EQ(::write(fifo_writer_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // Lets the first run read the rest of its bank and finish.
  ProgramResult release_first() {
    feed_fifo("A three\r\n\r\n\r\n");
    ::close(fifo_writer_);
    fifo_writer_ = -1;
    return finish_program(first_);
  }

  fs::path dir_;
  RunningProgram first_;
  int fifo_writer_ = -1;
};

const std::set<std::string> first_bank_lines = {padded80("A one"), padded80("A two"),
                                                padded80("A three")};

// The second run names the folder as the first did, or through a symbolic link.
struct FolderCase {
  const char* name;
  bool through_link;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << c.name;
}

class SecondRunInTheFolder : public ConcurrentRunsTest,
                             public ::testing::WithParamInterface<FolderCase> {};

TEST_P(SecondRunInTheFolder, Gets70AndTouchesNothing) {
  VORNEX_NEEDS_LINUX("a FIFO");
  write_file_bytes(at("bank2.txt"), "B one\r\n\r\nB two\r\n\r\n\r\n");
  ASSERT_NO_FATAL_FAILURE(start_first_on_fifo(dir_));
  const std::map<std::string, std::string> before = files_in(dir_);

  ProgramRun second;
  second.directory = dir_;
  if (GetParam().through_link) {
    second.directory = dir_.string() + "-link";
    fs::create_directory_symlink(dir_, second.directory);
  }
  second.input = "bank2.txt\n1\n3\nout2.txt\n";
  const ProgramResult r = run_program(second);
  if (GetParam().through_link) fs::remove(second.directory);
  EXPECT_EQ(r.exit_status, 70);
  EXPECT_EQ(r.output, banner_row + "\n\n" + bank_prompt + "bank2.txt\n" + trap_70 + "\n");
  EXPECT_EQ(files_in(dir_), before);

  const ProgramResult first = release_first();
  EXPECT_EQ(first.exit_status, 0) << first.output;
  EXPECT_NE(first.output.find("Program Ended"), std::string::npos);
  const std::vector<std::string> lines = question_lines_of(read_file_bytes(at("out1.txt")));
  EXPECT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) EXPECT_TRUE(first_bank_lines.count(line)) << line;
  EXPECT_FALSE(file_exists(at("out2.txt")));
  EXPECT_FALSE(file_exists(at("KOVLAB1.DAT")));
  EXPECT_FALSE(file_exists(at("KOVLAB1.IDX")));
}

const FolderCase folder_cases[] = {{"SamePath", false}, {"ThroughASymlink", true}};

INSTANTIATE_TEST_SUITE_P(Folders, SecondRunInTheFolder, ::testing::ValuesIn(folder_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two runs from two folders append to one output file: the second gets 70 at its first
// paper and writes nothing; the first's papers follow the earlier content, whole. The
// output is locked with flock, or where flock is refused with an fcntl lock, whose
// conflict a system may report as EACCES rather than EAGAIN.
struct OutputLockCase {
  const char* name;
  std::vector<std::string> environment;
};

void PrintTo(const OutputLockCase& c, std::ostream* os) {
  *os << c.name;
}

class SecondWriter : public ConcurrentRunsTest,
                     public ::testing::WithParamInterface<OutputLockCase> {};

TEST_P(SecondWriter, OfAnOutputFileGets70) {
  if (!GetParam().environment.empty()) VORNEX_NEEDS_FAULT("flock");
  const fs::path first_folder = dir_ / "first";
  const fs::path second_folder = dir_ / "second";
  fs::create_directory(first_folder);
  fs::create_directory(second_folder);
  std::string bank;
  for (int q = 1; q <= 50; ++q) bank += "A question " + std::to_string(q) + "\r\n\r\n";
  write_file_bytes(first_folder / "bank.txt", bank + "\r\n");
  write_file_bytes(second_folder / "bank.txt", "B question\r\n\r\n\r\n");
  const std::string earlier = "Papers of last week\r\n";
  const fs::path output = dir_ / "shared.txt";
  write_file_bytes(output, earlier);

  // Under Wine fewer: Wine's server keeps a descriptor of each handle of a locked file the
  // run closes, until the lock goes, and runs out of them near 10,000 papers.
  const int papers = windows_program ? 4000 : 20000;
  ProgramRun r;
  r.directory = first_folder;
  r.environment = GetParam().environment;
  r.input = "bank.txt\n5\n" + std::to_string(papers) + "\n" + output.string() + "\n";
  r.timeout_ms = 60'000;
  start_program(first_, r);
  write_input(first_, "");
  ASSERT_TRUE(wait_for([&] { return fs::file_size(output) > earlier.size(); }));
  ::kill(first_.pid, SIGSTOP);
  ASSERT_TRUE(wait_for([&] { return has_stopped(first_.pid); }));
  const std::string held = read_file_bytes(output);

  ProgramRun second;
  second.directory = second_folder;
  second.environment = GetParam().environment;
  second.input = "bank.txt\n1\n1\n" + output.string() + "\n";
  const ProgramResult r2 = run_program(second);
  EXPECT_EQ(r2.exit_status, 70) << r2.output;
  EXPECT_NE(r2.output.find(output_prompt + output.string() + "\n" + trap_70), std::string::npos)
      << r2.output;
  EXPECT_EQ(read_file_bytes(output), held);

  ::kill(first_.pid, SIGCONT);
  const ProgramResult first = finish_program(first_);
  ASSERT_EQ(first.exit_status, 0) << first.output;
  const std::string all = read_file_bytes(output);
  ASSERT_EQ(all.substr(0, earlier.size()), earlier);
  // Every paper whole, in order: its header, then five labelled questions of the bank.
  const std::vector<std::string> lines = lines_of(all.substr(earlier.size()));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(papers) * (2 + 5 * 4));
  for (int p = 0; p < papers; ++p) {
    const std::size_t at = static_cast<std::size_t>(p) * 22;
    ASSERT_EQ(lines[at], "Test Paper No.  " + std::to_string(p + 1) + " ");
    for (int i = 0; i < 5; ++i) {
      const std::size_t q = at + 2 + static_cast<std::size_t>(i) * 4;
      ASSERT_EQ(lines[q], "Question No.  " + std::to_string(i + 1) + " ");
      ASSERT_TRUE(lines[q + 1].starts_with("A question ")) << lines[q + 1];
    }
  }
}

const OutputLockCase output_lock_cases[] = {
    {"Flock", {}},
    {"FcntlConflictAsEacces",
     {"LD_PRELOAD=" VORNEX_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
      "VORNEX_FAULT_CALL=flock", "VORNEX_FAULT_NTH=1",
      "VORNEX_FAULT_ERRNO=" + std::to_string(ENOLCK),
      "VORNEX_FAULT_LOCK_CONFLICT=" + std::to_string(EACCES)}},
};

INSTANTIATE_TEST_SUITE_P(Locks, SecondWriter, ::testing::ValuesIn(output_lock_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder that its user may write but not list cannot be opened to be locked: the run
// goes on there with only its work files locked (UnlockedFolder below has two runs there).
TEST_F(ConcurrentRunsTest, FolderThatCannotBeListedIsUsedWithItsWorkFilesLocked) {
  VORNEX_NEEDS_LINUX("another user (setpriv)");
  if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root (CI has it)";
  const fs::path folder = dir_ / "unlisted";
  fs::create_directory(folder);
  write_file_bytes(dir_ / "bank.txt", "Q one\r\n\r\n\r\n");
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(dir_ / "bank.txt", fs::perms::all);
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec);
  ProgramRun r;
  r.program = "/usr/bin/setpriv";
  r.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", VORNEX_BINARY};
  r.directory = folder;
  r.input = (dir_ / "bank.txt").string() + "\n1\n1\nout.txt\n";
  const ProgramResult result = run_program(r);
  EXPECT_EQ(result.exit_status, 0) << result.output;
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(question_lines_of(read_file_bytes(folder / "out.txt")),
            std::vector<std::string>{padded80("Q one")});
}

// Names that would make a run take one of its work files for a user's file, or a user's
// file for a work file. Each row: the files before, the keys, the status and the files
// after ("" in `after` means the file must not be there).
struct NameCase {
  const char* name;
  std::map<std::string, std::string> before;
  std::string keys;
  int status;
  std::map<std::string, std::string> after;  // only the files named are checked
  const char* link_name = nullptr;           // made a symbolic link to KOVLAB1.DAT
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string bank = "Q one\r\n\r\nQ two\r\n\r\n\r\n";
const std::string user_file = "the user's own file\r\n";
const std::string work_data = padded80("Q one") + padded80("Q two");

class WorkFileNames : public ConcurrentRunsTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(WorkFileNames, AreNeverMistaken) {
  const NameCase& c = GetParam();
  if (windows_program && std::string_view(c.name).starts_with("UsersLowerCase")) {
    GTEST_SKIP() << "a rule of Linux's: Windows finds a name in any letter case, so a user's "
                    "kovlab1.dat is the work file";
  }
  for (const auto& [name, bytes] : c.before) write_file_bytes(at(name), bytes);
  if (c.link_name != nullptr) fs::create_symlink("KOVLAB1.DAT", at(c.link_name));
  ProgramRun r;
  r.directory = dir_;
  r.input = c.keys;
  const ProgramResult result = run_program(r);
  EXPECT_EQ(result.exit_status, c.status) << result.output;
  if (c.status == 70) {
    EXPECT_NE(result.output.find(trap_70), std::string::npos) << result.output;
  }
  for (const auto& [name, bytes] : c.after) {
    if (bytes.empty()) {
      EXPECT_FALSE(file_exists(at(name))) << name;
    } else {
      EXPECT_EQ(file_exists(at(name)) ? read_file_bytes(at(name)) : "(missing)", bytes) << name;
    }
  }
}

const NameCase name_cases[] = {
    {"UsersLowerCaseFilesAreNotTheWorkFiles",
     {{"bank.txt", bank}, {"kovlab1.dat", user_file}, {"kovlab1.idx", user_file}},
     "bank.txt\n1\n1\nout.txt\n",
     0,
     {{"kovlab1.dat", user_file},
      {"kovlab1.idx", user_file},
      {"KOVLAB1.DAT", ""},
      {"KOVLAB1.IDX", ""}}},
    {"OutputNamedAsTheWorkDataFile",
     {{"bank.txt", bank}},
     "bank.txt\n1\n1\nKOVLAB1.DAT\n",
     70,
     {{"KOVLAB1.DAT", work_data}}},
    {"OutputNamedAsTheWorkIndexFileInThisFolder",
     {{"bank.txt", bank}},
     "bank.txt\n1\n1\n./KOVLAB1.IDX\n",
     70,
     {{"KOVLAB1.DAT", work_data}}},
    {"OutputThatFindsTheWorkFileByLetterCase",
     {{"bank.txt", bank}},
     "bank.txt\n1\n1\nkovlab1.dat\n",
     70,
     {{"KOVLAB1.DAT", work_data}, {"kovlab1.dat", ""}}},
    {"OutputThatIsALinkToTheWorkFile",
     {{"bank.txt", bank}},
     "bank.txt\n1\n1\npapers.txt\n",
     70,
     {{"KOVLAB1.DAT", work_data}},
     "papers.txt"},
    {"MissingOutputNamedAsAMissingWorkFile",
     {{"bank.txt", ""}},
     "bank.txt\n-1\n1\nKOVLAB1.DAT\n",
     70,
     {{"KOVLAB1.DAT", ""}}},
    {"BankNamedAsTheWorkDataFile",
     {{"KOVLAB1.DAT", bank}},
     "KOVLAB1.DAT\n1\n1\nout.txt\n",
     70,
     {{"KOVLAB1.DAT", bank}, {"out.txt", ""}}},
    {"BankNamedAsTheWorkIndexFile",
     {{"KOVLAB1.IDX", bank}},
     "KOVLAB1.IDX\n1\n1\nout.txt\n",
     70,
     {{"KOVLAB1.IDX", bank}, {"out.txt", ""}}},
    {"UsersLowerCaseBank",
     {{"kovlab1.dat", bank}},
     "kovlab1.dat\n1\n1\nout.txt\n",
     0,
     {{"kovlab1.dat", bank}, {"KOVLAB1.DAT", ""}}},
};

INSTANTIATE_TEST_SUITE_P(WorkFiles, WorkFileNames, ::testing::ValuesIn(name_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every question line of `papers` is one of `own`: no line of another bank.
void expect_lines_of(const std::string& papers, const std::set<std::string>& own,
                     const std::string& which) {
  for (const std::string& line : question_lines_of(papers)) {
    EXPECT_TRUE(own.count(line)) << which << " holds a line of another bank: " << line;
  }
}

const std::set<std::string> second_bank_lines = {padded80("B one"), padded80("B two")};

// Where the folder cannot be locked (flock refused as on a network or FUSE file system, a
// folder of mode 0333 that cannot be opened to lock, or no locks at all), two runs with
// different banks in the same folder at once. Where the work files can still be locked,
// the second run finds the first's work files held and ends with 70, touching nothing;
// with no lock anywhere, the second may take the folder, and the first then ends with an
// error where it finds its work files gone: never a status 0 with the other bank's lines.
struct UnlockedCase {
  const char* name;
  std::vector<std::string> environment;
  bool as_nobody_in_0333;
  bool work_files_lock;  // the work files can still be locked
};

void PrintTo(const UnlockedCase& c, std::ostream* os) {
  *os << c.name;
}

class UnlockedFolder : public ConcurrentRunsTest,
                       public ::testing::WithParamInterface<UnlockedCase> {};

TEST_P(UnlockedFolder, TwoRunsNeverMixTheirBanks) {
  VORNEX_NEEDS_LINUX("a FIFO");
  const UnlockedCase& c = GetParam();
  const fs::path folder = dir_ / "shared";
  fs::create_directory(folder);
  write_file_bytes(dir_ / "bank2.txt", "B one\r\n\r\nB two\r\n\r\n\r\n");
  ProgramRun how;
  how.environment = c.environment;
  if (c.as_nobody_in_0333) {
    if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root (CI has it)";
    if (!file_exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv";
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(dir_ / "bank2.txt", fs::perms::all);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    how.program = "/usr/bin/setpriv";
    how.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", VORNEX_BINARY};
    ::chmod(folder.c_str(), 0333);
  }
  ASSERT_NO_FATAL_FAILURE(start_first_on_fifo(folder, how));
  const std::map<std::string, std::string> before = files_in(folder);

  ProgramRun second = how;
  second.directory = folder;
  second.input = (dir_ / "bank2.txt").string() + "\n1\n2\nout2.txt\n";
  const ProgramResult r2 = run_program(second);
  if (c.work_files_lock) {
    EXPECT_EQ(r2.exit_status, 70) << r2.output;
    EXPECT_EQ(files_in(folder), before);
  }

  const ProgramResult first = release_first();
  ::chmod(folder.c_str(), 0755);
  if (c.work_files_lock) {
    EXPECT_EQ(first.exit_status, 0) << first.output;
  } else {
    // The second took the folder: it ends as it would alone, the first with an error
    // (53: its work index file is gone when it counts its questions).
    EXPECT_EQ(r2.exit_status, 0) << r2.output;
    EXPECT_EQ(first.exit_status, 53) << first.output;
  }
  if (file_exists(folder / "out1.txt")) {
    expect_lines_of(read_file_bytes(folder / "out1.txt"), first_bank_lines, "out1.txt");
  }
  if (file_exists(folder / "out2.txt")) {
    expect_lines_of(read_file_bytes(folder / "out2.txt"), second_bank_lines, "out2.txt");
  }
  if (first.exit_status == 0) {
    EXPECT_EQ(question_lines_of(read_file_bytes(folder / "out1.txt")).size(), 3u);
  }
}

const UnlockedCase unlocked_cases[] = {
    {"FlockFailsWithEnolck",
     {"LD_PRELOAD=" VORNEX_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
      "VORNEX_FAULT_CALL=flock", "VORNEX_FAULT_NTH=1",
      "VORNEX_FAULT_ERRNO=" + std::to_string(ENOLCK)},
     false,
     true},
    {"FlockFailsWithEopnotsupp",
     {"LD_PRELOAD=" VORNEX_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
      "VORNEX_FAULT_CALL=flock", "VORNEX_FAULT_NTH=1",
      "VORNEX_FAULT_ERRNO=" + std::to_string(EOPNOTSUPP)},
     false,
     true},
    {"NoLocksAtAll",
     {"LD_PRELOAD=" VORNEX_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
      "VORNEX_FAULT_CALL=locks", "VORNEX_FAULT_NTH=1",
      "VORNEX_FAULT_ERRNO=" + std::to_string(ENOLCK)},
     false,
     false},
    {"FolderOfMode0333AsNobody", {}, true, true},
};

INSTANTIATE_TEST_SUITE_P(Folders, UnlockedFolder, ::testing::ValuesIn(unlocked_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An output named as another folder's work file, while a run works there: refused with 70
// before anything is written, and the run in that folder ends with its papers whole.
TEST_F(ConcurrentRunsTest, OutputNamedAsAnotherFoldersWorkFileGets70) {
  VORNEX_NEEDS_LINUX("a FIFO");
  const fs::path a = dir_ / "a";
  const fs::path b = dir_ / "b";
  fs::create_directory(a);
  fs::create_directory(b);
  write_file_bytes(a / "bank.txt", "B one\r\n\r\nB two\r\n\r\n\r\n");
  ASSERT_NO_FATAL_FAILURE(start_first_on_fifo(b));
  const std::map<std::string, std::string> before = files_in(b);
  for (const char* output : {"../b/KOVLAB1.DAT", "../b/KOVLAB1.IDX", "../b/kovlab1.dat"}) {
    ProgramRun second;
    second.directory = a;
    second.input = std::string("bank.txt\n1\n2\n") + output + "\n";
    const ProgramResult r2 = run_program(second);
    EXPECT_EQ(r2.exit_status, 70) << output << "\n" << r2.output;
    EXPECT_NE(r2.output.find(trap_70), std::string::npos) << r2.output;
    EXPECT_EQ(files_in(b), before) << output;
  }
  const ProgramResult first = release_first();
  EXPECT_EQ(first.exit_status, 0) << first.output;
  const std::vector<std::string> lines = question_lines_of(read_file_bytes(b / "out1.txt"));
  EXPECT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) EXPECT_TRUE(first_bank_lines.count(line)) << line;
  EXPECT_FALSE(file_exists(b / "KOVLAB1.DAT"));
}

// With --wait, where only the work files can be locked (flock refused), a second run waits
// for the first's work files instead of ending with 70, and then makes papers of its own
// bank.
TEST_F(ConcurrentRunsTest, WaitWhereOnlyTheWorkFilesLock) {
  VORNEX_NEEDS_LINUX("a FIFO");
  write_file_bytes(at("bank2.txt"), "B one\r\n\r\nB two\r\n\r\n\r\n");
  ProgramRun how;
  how.environment = {"LD_PRELOAD=" VORNEX_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
                     "VORNEX_FAULT_CALL=flock", "VORNEX_FAULT_NTH=1",
                     "VORNEX_FAULT_ERRNO=" + std::to_string(ENOLCK)};
  ASSERT_NO_FATAL_FAILURE(start_first_on_fifo(dir_, how));
  ProgramRun second = how;
  second.arguments = {"--wait"};
  second.directory = dir_;
  second.input = "bank2.txt\n1\n2\nout2.txt\n";
  RunningProgram waiting;
  start_program(waiting, second);
  write_input(waiting, "");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(file_exists(at("out2.txt"))) << "the second run did not wait";
  const ProgramResult first = release_first();
  const ProgramResult r2 = finish_program(waiting);
  EXPECT_EQ(first.exit_status, 0) << first.output;
  EXPECT_EQ(r2.exit_status, 0) << r2.output << r2.errors;
  EXPECT_NE(r2.errors.find("waiting for it to end"), std::string::npos) << r2.errors;
  expect_lines_of(read_file_bytes(at("out1.txt")), first_bank_lines, "out1.txt");
  expect_lines_of(read_file_bytes(at("out2.txt")), second_bank_lines, "out2.txt");
  EXPECT_EQ(question_lines_of(read_file_bytes(at("out2.txt"))).size(), 2u);
}

}  // namespace
}  // namespace vornex
