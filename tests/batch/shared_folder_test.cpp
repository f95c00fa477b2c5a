// A folder that every user may write to and only owners may delete from (sticky and
// world-writable, as /tmp is): another user may plant a file under the bank's or the
// output's name in another letter case, or a link under the exact name to one of the
// teacher's own files. The teacher's files never change through such a trap, a planted
// link never ends a run with status 0, and another user's case twin is never taken; the
// teacher's own case twins and links work as anywhere else.
//
// Root arranges the files; the teacher runs as "nobody", the other user is uid 4242.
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
#include "support/work_file_bytes.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

constexpr uid_t teacher = 65534;
constexpr uid_t other_user = 4242;

const std::string bank = "Q one\r\n";
const std::string planted_bank = "touch ~/PWNED;#\r\n";
const std::string profile = "# the teacher's start-up file\n";
const std::string paper =
    "Test Paper No.  1 \r\n\r\nQuestion No.  1 \r\n" + padded("Q one") + "\r\n\r\n\r\n";

class SharedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "two users' files need root (CI has it)";
    root_ = make_temp_dir();
    fs::permissions(root_, fs::perms::all);
    shared_ = root_ / "shared";
    home_ = root_ / "home";
    fs::create_directory(shared_);
    fs::permissions(shared_, fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory(home_);
    own(home_, teacher);
    write_file_bytes(home_ / ".profile", profile);
    own(home_ / ".profile", teacher);
  }
  void TearDown() override {
    if (!root_.empty()) remove_temp_dir(root_);
  }

  // A file of `owner` in the shared folder.
  void plant_file(const std::string& name, const std::string& bytes, uid_t owner) {
    write_file_bytes(shared_ / name, bytes);
    own(shared_ / name, owner);
  }
  // A link of `owner` in the shared folder.
  void plant_link(const std::string& name, const fs::path& target, uid_t owner) {
    fs::create_symlink(target, shared_ / name);
    ASSERT_EQ(::lchown((shared_ / name).c_str(), owner, owner), 0);
  }
  static void own(const fs::path& path, uid_t owner) {
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0);
  }

  // The teacher's batch run in the shared folder, every answer given as an option.
  ProgramResult run_as_teacher(const std::string& bank_name, const std::string& output_name) {
    ProgramRun r;
    r.program = "/usr/bin/setpriv";
    r.arguments = {"--reuid=65534",
                   "--regid=65534",
                   "--clear-groups",
                   VORNEX_BINARY,
                   "-b",
                   bank_name,
                   "-q",
                   "1",
                   "-n",
                   "1",
                   "-o",
                   output_name};
    r.directory = shared_;
    return run_program(r);
  }

  fs::path root_;
  fs::path shared_;
  fs::path home_;
};

TEST_F(SharedFolderTest, AnotherUsersCaseTwinOfTheBankIsNotFound) {
  VORNEX_NEEDS_LINUX("another user (setpriv)");
  plant_file("BANK.TXT", planted_bank, other_user);
  const ProgramResult result = run_as_teacher("bank.txt", "papers.txt");
  EXPECT_EQ(result.exit_status, 53) << result.output;
  EXPECT_FALSE(fs::exists(shared_ / "papers.txt"));
  EXPECT_FALSE(fs::exists(shared_ / "PAPERS.TXT"));
}

// The output's name in another case that another user holds: the papers go to a new file
// under the name as typed, and the twin, or what it links to, stays as it was.
TEST_F(SharedFolderTest, AnotherUsersCaseTwinOfTheOutputIsLeftAlone) {
  VORNEX_NEEDS_LINUX("another user (setpriv)");
  for (const bool as_link : {false, true}) {
    SCOPED_TRACE(as_link ? "a link to the teacher's file" : "a file of its own");
    fs::remove_all(shared_ / "PAPERS.TXT");
    fs::remove_all(shared_ / "papers.txt");
    plant_file("bank.txt", bank, teacher);
    if (as_link) {
      plant_link("PAPERS.TXT", home_ / ".profile", other_user);
    } else {
      plant_file("PAPERS.TXT", "the other user's\r\n", other_user);
    }
    const ProgramResult result = run_as_teacher("bank.txt", "papers.txt");
    EXPECT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(read_file_bytes(shared_ / "papers.txt"), paper);
    EXPECT_EQ(read_file_bytes(home_ / ".profile"), profile);
    if (!as_link) {
      EXPECT_EQ(read_file_bytes(shared_ / "PAPERS.TXT"), "the other user's\r\n");
    }
  }
}

// Another user's link under the exact name, to a file of the teacher's: refused with 70
// before a byte is read or written.
TEST_F(SharedFolderTest, AnotherUsersLinkIsRefused) {
  VORNEX_NEEDS_LINUX("another user (setpriv)");
  struct Case {
    const char* what;
    bool bank_is_link;
  };
  for (const Case c : {Case{"the bank", true}, Case{"the output", false}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(shared_ / "bank.txt");
    fs::remove_all(shared_ / "papers.txt");
    write_file_bytes(home_ / "bank.txt", bank);
    own(home_ / "bank.txt", teacher);
    if (c.bank_is_link) {
      plant_link("bank.txt", home_ / "bank.txt", other_user);
    } else {
      plant_file("bank.txt", bank, teacher);
    }
    plant_link("papers.txt", home_ / ".profile", other_user);
    const ProgramResult result = run_as_teacher("bank.txt", "papers.txt");
    EXPECT_EQ(result.exit_status, 70) << result.output;
    EXPECT_EQ(read_file_bytes(home_ / ".profile"), profile);
    EXPECT_EQ(read_file_bytes(home_ / "bank.txt"), bank);
  }
}

// Through a folder link of the other user's, the same.
TEST_F(SharedFolderTest, AnotherUsersLinkToAFolderIsRefused) {
  VORNEX_NEEDS_LINUX("another user (setpriv)");
  write_file_bytes(home_ / "papers.txt", profile);
  own(home_ / "papers.txt", teacher);
  plant_file("bank.txt", bank, teacher);
  plant_link("sub", home_, other_user);
  const ProgramResult result = run_as_teacher("bank.txt", "sub/papers.txt");
  EXPECT_EQ(result.exit_status, 70) << result.output;
  EXPECT_EQ(read_file_bytes(home_ / "papers.txt"), profile);
}

// The teacher's own case twin and own links are taken as anywhere else.
TEST_F(SharedFolderTest, TheTeachersOwnTwinsAndLinksAreTaken) {
  VORNEX_NEEDS_LINUX("another user (setpriv)");
  plant_file("BANK.TXT", bank, teacher);
  write_file_bytes(home_ / "papers.txt", "");
  own(home_ / "papers.txt", teacher);
  plant_link("papers.txt", home_ / "papers.txt", teacher);
  const ProgramResult result = run_as_teacher("bank.txt", "papers.txt");
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(read_file_bytes(home_ / "papers.txt"), paper);
}

}  // namespace
}  // namespace vornex
