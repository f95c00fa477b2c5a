// The run's own files on Windows are never taken through a link or for another file: a
// junction, a symbolic link or a hard link planted under a work file's name, before its
// create or after it, is refused, and what it leads to is left as it was.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/run_locks.h"
#include "support/windows_temp_folder.h"

namespace vornex {
namespace {

constexpr const char* work_name = "KOVLAB1.DAT";

// Makes `link` a junction to the folder `target` (a full name); false where the file
// system cannot.
bool make_junction(const std::filesystem::path& link, const std::filesystem::path& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  const HANDLE handle =
      CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // A mount point's reparse data: the substitute name in the NT namespace, then an empty
  // print name, each ended by a NUL.
  const std::wstring substitute = L"\\??\\" + target.wstring();
  const auto name_bytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  std::vector<uint8_t> data(8 + 8 + name_bytes + 2 * sizeof(wchar_t));
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  const auto length = static_cast<WORD>(data.size() - 8);
  const WORD fields[4] = {0, name_bytes, static_cast<WORD>(name_bytes + sizeof(wchar_t)), 0};
  std::memcpy(data.data(), &tag, 4);
  std::memcpy(data.data() + 4, &length, 2);
  std::memcpy(data.data() + 8, fields, sizeof fields);
  std::memcpy(data.data() + 16, substitute.data(), name_bytes);
  DWORD returned = 0;
  const bool made =
      DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                      nullptr, 0, &returned, nullptr);
  CloseHandle(handle);
  if (!made) RemoveDirectoryW(link.c_str());
  return made;
}

class PlantedWorkFiles : public ::testing::Test {
 protected:
  void TearDown() override { release_run_locks(); }

  // A folder holding a file, as what a planted link would lead the run to.
  std::filesystem::path victim_folder() {
    const std::filesystem::path victim = folder_.path() / "victim";
    std::filesystem::create_directory(victim);
    put_bytes(victim / "marks.txt", "kept\r\n");
    return victim;
  }

  WindowsTempFolder folder_;
};

TEST_F(PlantedWorkFiles, AJunctionBeforeTheCreateIsRefusedAndItsFolderKept) {
  const std::filesystem::path victim = victim_folder();
  if (!make_junction(folder_.path() / work_name, victim)) {
    GTEST_SKIP() << "no junctions here";
  }
  EXPECT_LT(dos_create_own(work_name, DosBuffering::held_over), 0);
  EXPECT_EQ(dos_last_error(), dos_sharing_violation);
  // What an earlier run left is deleted as a link: the junction goes, its folder stays.
  EXPECT_TRUE(dos_delete_left_over(work_name)) << dos_last_error();
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / work_name));
  EXPECT_EQ(bytes_on_disk(victim / "marks.txt"), "kept\r\n");
}

TEST_F(PlantedWorkFiles, AHardLinkBeforeTheCreateIsRefusedAndItsFileKept) {
  put_bytes(folder_.path() / "marks.txt", "kept\r\n");
  ASSERT_TRUE(CreateHardLinkW((folder_.path() / work_name).c_str(),
                              (folder_.path() / "marks.txt").c_str(), nullptr));
  EXPECT_LT(dos_create_own(work_name, DosBuffering::held_over), 0);
  EXPECT_EQ(dos_last_error(), dos_sharing_violation);
  EXPECT_EQ(bytes_on_disk(folder_.path() / "marks.txt"), "kept\r\n");
}

// The run's own file, made and closed, then moved away by another program, which plants
// something else under its name.
class ReplacedWorkFile : public PlantedWorkFiles {
 protected:
  void SetUp() override {
    const int handle = dos_create_own(work_name, DosBuffering::until_close);
    ASSERT_GE(handle, 0) << dos_last_error();
    ASSERT_TRUE(dos_close(handle));
    ASSERT_TRUE(dos_release_buffers());
    ASSERT_TRUE(dos_is_own(work_name));
    // Moved away rather than deleted: the run's lock keeps it open, and a deleted name
    // stays taken until its last handle closes where deletes lack POSIX semantics.
    ASSERT_TRUE(
        MoveFileW((folder_.path() / work_name).c_str(), (folder_.path() / "moved.dat").c_str()));
  }

  // Neither reopened nor deleted as the run's own: "sharing violation".
  void expect_refused() {
    EXPECT_LT(dos_open_own(work_name, DosBuffering::until_close), 0);
    EXPECT_EQ(dos_last_error(), dos_sharing_violation);
    EXPECT_FALSE(dos_delete_own(work_name));
    EXPECT_EQ(dos_last_error(), dos_sharing_violation);
  }
};

TEST_F(ReplacedWorkFile, ByAHardLinkToAnotherFile) {
  put_bytes(folder_.path() / "marks.txt", "kept\r\n");
  ASSERT_TRUE(CreateHardLinkW((folder_.path() / work_name).c_str(),
                              (folder_.path() / "marks.txt").c_str(), nullptr));
  expect_refused();
  EXPECT_EQ(bytes_on_disk(folder_.path() / "marks.txt"), "kept\r\n");
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / work_name));
}

TEST_F(ReplacedWorkFile, ByAJunction) {
  const std::filesystem::path victim = victim_folder();
  if (!make_junction(folder_.path() / work_name, victim)) {
    GTEST_SKIP() << "no junctions here";
  }
  expect_refused();
  EXPECT_EQ(bytes_on_disk(victim / "marks.txt"), "kept\r\n");
}

TEST_F(ReplacedWorkFile, ByAnotherFile) {
  put_bytes(folder_.path() / work_name, "another program's\r\n");
  expect_refused();
  EXPECT_EQ(bytes_on_disk(folder_.path() / work_name), "another program's\r\n");
}

}  // namespace
}  // namespace vornex
