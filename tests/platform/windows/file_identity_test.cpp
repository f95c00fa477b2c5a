// A file's identity on Windows: its volume's serial number and its index, the same whatever
// name reaches it, and different for two files.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/files/dos_files.h"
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

}  // namespace
}  // namespace vornex
