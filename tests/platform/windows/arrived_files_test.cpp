// A file that appeared under a name while the run was creating it there (dos_open_arrived)
// is taken on Windows only as an ordinary file of the user's own: never a folder, a
// device, or a file whose owner is someone else; what is refused is left as it was.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "support/windows_temp_folder.h"

namespace vornex {
namespace {

// Whether Windows reports the process's user as the owner of the file `path`.
bool owned_by_this_user(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), READ_CONTROL,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const bool read = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                    nullptr, nullptr, nullptr, &descriptor) == ERROR_SUCCESS;
  CloseHandle(file);
  HANDLE token = nullptr;
  alignas(TOKEN_USER) BYTE user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
  DWORD length = 0;
  const bool mine = read && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
                    GetTokenInformation(token, TokenUser, user, sizeof user, &length) &&
                    owner != nullptr &&
                    EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user)->User.Sid);
  if (token != nullptr) CloseHandle(token);
  if (descriptor != nullptr) LocalFree(descriptor);
  return mine;
}

// Gives the file `path` to the Unix user nobody: Wine names a Windows file's Unix path,
// runs a Unix program it is asked to start, and reports a file of another Unix user as
// owned by someone else. False where that cannot be done (no Wine, or not run as root):
// Windows itself lets no user give a file away.
bool give_to_another_user(const std::filesystem::path& path) {
  using UnixName = char*(__cdecl*)(const wchar_t*);
  const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_name == nullptr) return false;
  char* const name = unix_name(path.c_str());
  if (name == nullptr) return false;
  const std::string unix_path(name);
  HeapFree(GetProcessHeap(), 0, name);
  const std::string command = "/bin/chown nobody \"" + unix_path + "\"";
  std::vector<wchar_t> line(command.begin(), command.end());
  line.push_back(L'\0');
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                      &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Wine gives no exit status of a Unix program: the owner is watched until it changes.
  for (int waited_ms = 0; waited_ms < 5000; waited_ms += 20) {
    if (!owned_by_this_user(path)) return true;
    Sleep(20);
  }
  return false;
}

TEST(ArrivedFiles, TheUsersOwnOrdinaryFileIsTaken) {
  WindowsTempFolder folder;
  put_bytes(folder.path() / "papers.txt", "");
  const int handle = dos_open_arrived("papers.txt", DosAccess::read_write);
  ASSERT_GE(handle, 0) << dos_last_error();
  const std::string text = "paper\r\n";
  EXPECT_EQ(
      dos_write(handle, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
      static_cast<int64_t>(text.size()));
  EXPECT_TRUE(dos_close(handle));
  EXPECT_TRUE(dos_release_buffers());
  EXPECT_EQ(bytes_on_disk(folder.path() / "papers.txt"), text);
}

TEST(ArrivedFiles, AFolderOrADeviceIsRefused) {
  WindowsTempFolder folder;
  // A folder is not even opened as a file: "access denied", as on POSIX.
  std::filesystem::create_directory(folder.path() / "papers.txt");
  EXPECT_LT(dos_open_arrived("papers.txt", DosAccess::read_write), 0);
  EXPECT_EQ(dos_last_error(), dos_access_denied);
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "papers.txt"));
  // Windows' own device names are never taken as files.
  EXPECT_LT(dos_open_arrived("NUL", DosAccess::read_write), 0);
  EXPECT_EQ(dos_last_error(), dos_access_denied);
}

TEST(ArrivedFiles, AnotherUsersFileIsRefusedAndKept) {
  WindowsTempFolder folder;
  put_bytes(folder.path() / "papers.txt", "another user's\r\n");
  if (!give_to_another_user(folder.path() / "papers.txt"))
    GTEST_SKIP() << "no other user's file can be made here";
  EXPECT_LT(dos_open_arrived("papers.txt", DosAccess::read_write), 0);
  EXPECT_EQ(dos_last_error(), dos_sharing_violation);
  EXPECT_EQ(bytes_on_disk(folder.path() / "papers.txt"), "another user's\r\n");
}

}  // namespace
}  // namespace vornex
