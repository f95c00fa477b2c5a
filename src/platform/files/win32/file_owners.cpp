#include "platform/files/win32/file_owners.h"

#include <aclapi.h>

#include "platform/files/win32/dos_codes.h"
#include "platform/files/win32/owner_rule.h"

namespace vornex {

namespace {

// The process's user and whether it has the Administrators group enabled, read once: a
// token's user never changes, nor do its groups' enabled states here, since the program
// enables or drops none.
struct ProcessUser {
  alignas(SID) BYTE user[SECURITY_MAX_SID_SIZE] = {};
  alignas(SID) BYTE administrators[SECURITY_MAX_SID_SIZE] = {};
  bool known = false;
  bool administrators_enabled = false;
};

ProcessUser read_process_user() {
  ProcessUser found;
  DWORD size = sizeof found.administrators;
  if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, found.administrators, &size)) {
    BOOL member = FALSE;
    // Only a group that is enabled counts; a filtered token has it for denying only.
    found.administrators_enabled =
        CheckTokenMembership(nullptr, found.administrators, &member) && member != FALSE;
  }
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return found;
  alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
  DWORD length = 0;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &length)) {
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer)->User.Sid;
    found.known = CopySid(sizeof found.user, found.user, sid) != FALSE;
  }
  CloseHandle(token);
  return found;
}

const ProcessUser& process_user() {
  static const ProcessUser user = read_process_user();
  return user;
}

FileOwner owner_as_seen(PSID owner, const ProcessUser& process) {
  if (owner == nullptr || !IsValidSid(owner)) return FileOwner::unreadable;
  // What the system reports for a volume that keeps no security, as FAT's.
  if (IsWellKnownSid(owner, WinWorldSid)) return FileOwner::unreadable;
  if (EqualSid(owner, const_cast<BYTE*>(process.user))) return FileOwner::user;
  if (IsWellKnownSid(owner, WinBuiltinAdministratorsSid)) return FileOwner::administrators;
  return FileOwner::other;
}

}  // namespace

bool owner_is_user(HANDLE handle) {
  const ProcessUser& process = process_user();
  // A process that cannot tell its own user has nothing to compare: the file is taken as
  // it was before owners were asked for.
  if (!process.known) return true;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD result = GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                       nullptr, nullptr, nullptr, &descriptor);
  if (result != ERROR_SUCCESS) return win32_query_unsupported(result);
  const FileOwner seen = owner_as_seen(owner, process);
  LocalFree(descriptor);
  return owner_taken(seen, process.administrators_enabled);
}

}  // namespace vornex
