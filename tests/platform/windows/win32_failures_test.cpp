// Real failures of the Win32 file calls, told in the DOS codes the error table takes, as
// the POSIX calls tell theirs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/files/dos_files.h"
#include "support/dos_create.h"
#include "support/windows_temp_folder.h"

namespace vornex {
namespace {

struct FailureCase {
  const char* label;
  std::function<bool()> call;  // false when it failed
  int dos_code;
};

bool opened(int handle) {
  if (handle < 0) return false;
  dos_close(handle);
  return true;
}

const FailureCase failure_cases[] = {
    {"MissingFile", [] { return opened(dos_open("missing.txt", DosAccess::read_only)); }, 2},
    {"MissingFolder", [] { return opened(dos_open("missing\\bank.txt", DosAccess::read_only)); },
     3},
    {"MissingFolderWithSlash",
     [] { return opened(dos_open("missing/bank.txt", DosAccess::read_only)); }, 3},
    {"CreateInMissingFolder", [] { return opened(dos_create("missing\\papers.txt")); }, 3},
    {"CreateNewOverAFile", [] { return opened(dos_create_new("here.txt")); }, 80},
    {"DeleteMissingFile", [] { return dos_delete("missing.txt"); }, 2},
    {"FolderOpenedAsAFile", [] { return opened(dos_open("folder", DosAccess::read_only)); }, 5},
    {"FolderDeletedAsAFile", [] { return dos_delete("folder"); }, 5},
    // No Windows file can have these names: bytes that are no UTF-8, a stream's colon.
    {"Latin1Name", [] { return opened(dos_create("caf\xE9.txt")); }, 2},
    {"StreamName", [] { return opened(dos_create("here.txt:1")); }, 2},
};

class Win32Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Win32Failures, TellTheirDosCode) {
  WindowsTempFolder folder;
  put_bytes(folder.path() / "here.txt", "kept\r\n");
  std::filesystem::create_directory(folder.path() / "folder");
  EXPECT_FALSE(GetParam().call());
  EXPECT_EQ(dos_last_error(), GetParam().dos_code);
  EXPECT_EQ(bytes_on_disk(folder.path() / "here.txt"), "kept\r\n");
}

INSTANTIATE_TEST_SUITE_P(Calls, Win32Failures, ::testing::ValuesIn(failure_cases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornex
