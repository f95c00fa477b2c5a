// A file's identity on Windows: its volume's serial number and its id (128 bits, by
// FileIdInfo, where the file system answers it), the same whatever name or handle reaches
// it, buffered or not, and different for two files.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/files/win32/dos_codes.h"
#include "platform/files/win32/file_ids.h"
#include "support/windows_temp_folder.h"

namespace vornex {
namespace {

FileIdentity identity_of_name(const std::string& name) {
  const int handle = dos_open(name, DosAccess::read_only);
  EXPECT_GE(handle, 0) << name << ": DOS code " << dos_last_error();
  FileIdentity identity;
  EXPECT_TRUE(dos_file_identity(handle, identity));
  dos_close(handle);
  return identity;
}

TEST(Win32FileIdentity, EveryNameOfOneFileGivesOneIdentity) {
  WindowsTempFolder folder;
  put_bytes(folder.path() / "bank.txt", "one\r\n");
  ASSERT_TRUE(CreateHardLinkW((folder.path() / "other.txt").c_str(),
                              (folder.path() / "bank.txt").c_str(), nullptr));
  const FileIdentity first = identity_of_name("bank.txt");
  EXPECT_NE(first, FileIdentity{});
  // A full name with either separator, another letter case, and a hard link.
  std::string backslashes = folder.name_of("bank.txt");
  std::string slashes = backslashes;
  for (char& c : slashes) c = c == '\\' ? '/' : c;
  for (const std::string& name : {backslashes, slashes, std::string("BANK.TXT"),
                                  std::string(".\\Bank.Txt"), std::string("other.txt")}) {
    EXPECT_EQ(identity_of_name(name), first) << name;
  }
  const int handle = dos_open("bank.txt", DosAccess::read_only);
  EXPECT_TRUE(dos_same_file(handle, "OTHER.TXT"));
  dos_close(handle);
}

TEST(Win32FileIdentity, TwoFilesDiffer) {
  WindowsTempFolder folder;
  put_bytes(folder.path() / "a.txt", "same\r\n");
  put_bytes(folder.path() / "b.txt", "same\r\n");
  EXPECT_NE(identity_of_name("a.txt"), identity_of_name("b.txt"));
  const int handle = dos_open("a.txt", DosAccess::read_only);
  EXPECT_FALSE(dos_same_file(handle, "b.txt"));
  dos_close(handle);
}

// What Windows itself says of the file `path`: FileIdInfo's serial and id, or, where the
// file system refuses that query, the older call's serial and index.
FileIdentity identity_windows_gives(const std::filesystem::path& path) {
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(handle, INVALID_HANDLE_VALUE);
  FILE_ID_INFO id{};
  FileIdentity identity;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    std::array<uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), id.FileId.Identifier, bytes.size());
    identity = identity_of_file_id(id.VolumeSerialNumber, bytes);
  } else {
    EXPECT_TRUE(win32_query_unsupported(GetLastError())) << GetLastError();
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_TRUE(GetFileInformationByHandle(handle, &info));
    identity =
        identity_of_file_index(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
  }
  CloseHandle(handle);
  return identity;
}

// The read-only handle's identity comes from the file calls, the buffered one's from what
// the disk buffers noted at its open: both are the one Windows gives, so the run's own
// files and the locks of appended files find their channels.
TEST(Win32FileIdentity, BufferedAndPlainHandlesGiveTheIdentityWindowsGives) {
  WindowsTempFolder folder;
  put_bytes(folder.path() / "bank.txt", "one\r\n");
  const FileIdentity expected = identity_windows_gives(folder.path() / "bank.txt");
  EXPECT_EQ(identity_of_name("bank.txt"), expected);
  const int writing = dos_open("bank.txt", DosAccess::read_write);
  ASSERT_GE(writing, 0) << dos_last_error();
  FileIdentity buffered;
  EXPECT_TRUE(dos_file_identity(writing, buffered));
  EXPECT_EQ(buffered, expected);
  EXPECT_TRUE(dos_same_file(writing, "bank.txt"));
  dos_close(writing);
  const int created = dos_create_new("new.txt");
  ASSERT_GE(created, 0) << dos_last_error();
  EXPECT_TRUE(dos_file_identity(created, buffered));
  dos_close(created);
  EXPECT_EQ(buffered, identity_windows_gives(folder.path() / "new.txt"));
  EXPECT_TRUE(dos_release_buffers());
}

}  // namespace
}  // namespace vornex
