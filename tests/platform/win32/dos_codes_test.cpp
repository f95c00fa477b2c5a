// Win32 error codes as the DOS codes of the program's error table.
#include "platform/files/win32/dos_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/files/dos_errors.h"

namespace vornex {
namespace {

TEST(DosCodes, DosExtendedCodesStandForThemselves) {
  for (std::uint32_t code = 1; code <= 88; ++code) {
    if (code == 14) continue;  // Win32's "out of memory", below
    EXPECT_EQ(dos_code_of_win32_error(code), static_cast<int>(code)) << code;
  }
}

struct CodeCase {
  const char* meaning;
  std::uint32_t win32;
  int dos;
};

const CodeCase code_cases[] = {
    {"ERROR_SUCCESS", 0, dos_general_failure},
    {"ERROR_FILE_NOT_FOUND", 2, dos_file_not_found},
    {"ERROR_PATH_NOT_FOUND", 3, dos_path_not_found},
    {"ERROR_ACCESS_DENIED", 5, dos_access_denied},
    {"ERROR_OUTOFMEMORY", 14, dos_insufficient_memory},
    {"ERROR_NO_MORE_FILES", 18, dos_no_more_files},
    {"ERROR_WRITE_PROTECT", 19, dos_write_protected},
    {"ERROR_SHARING_VIOLATION", 32, dos_sharing_violation},
    {"ERROR_LOCK_VIOLATION", 33, dos_lock_violation},
    {"ERROR_HANDLE_DISK_FULL", 39, dos_disk_full},
    {"ERROR_NOT_SUPPORTED", 50, 50},
    {"ERROR_FILE_EXISTS", 80, dos_file_exists},
    {"ERROR_INVALID_PARAMETER", 87, 87},
    {"FirstPastDos", 89, dos_general_failure},
    {"ERROR_BROKEN_PIPE", 109, dos_general_failure},
    {"ERROR_BUFFER_OVERFLOW", 111, dos_path_not_found},
    {"ERROR_DISK_FULL", 112, dos_disk_full},
    {"ERROR_CALL_NOT_IMPLEMENTED", 120, 50},
    {"ERROR_SEM_TIMEOUT", 121, dos_general_failure},
    {"ERROR_INVALID_NAME", 123, dos_path_not_found},
    {"ERROR_NOT_LOCKED", 158, dos_lock_violation},
    {"ERROR_BAD_PATHNAME", 161, dos_path_not_found},
    {"ERROR_LOCK_FAILED", 167, dos_lock_violation},
    {"ERROR_ALREADY_EXISTS", 183, dos_file_exists},
    {"ERROR_FILENAME_EXCED_RANGE", 206, dos_path_not_found},
    {"ERROR_FILE_TOO_LARGE", 223, dos_disk_full},
    {"ERROR_VIRUS_INFECTED", 225, dos_access_denied},
    {"ERROR_VIRUS_DELETED", 226, dos_access_denied},
    {"ERROR_PIPE_BUSY", 231, dos_sharing_violation},
    {"ERROR_NO_DATA", 232, dos_general_failure},
    {"ERROR_PIPE_NOT_CONNECTED", 233, dos_general_failure},
    {"ERROR_DIRECTORY", 267, dos_path_not_found},
    {"ERROR_DELETE_PENDING", 303, dos_sharing_violation},
    {"ERROR_DIRECTORY_NOT_SUPPORTED", 336, dos_access_denied},
    {"ERROR_ELEVATION_REQUIRED", 740, dos_access_denied},
    {"ERROR_OPERATION_ABORTED", 995, dos_general_failure},
    {"ERROR_FILE_INVALID", 1006, dos_access_denied},
    {"ERROR_MEDIA_CHANGED", 1110, 21},
    {"ERROR_NO_MEDIA_IN_DRIVE", 1112, 21},
    {"ERROR_IO_DEVICE", 1117, dos_general_failure},
    {"ERROR_POSSIBLE_DEADLOCK", 1131, dos_lock_violation},
    {"ERROR_DEVICE_NOT_CONNECTED", 1167, 21},
    {"ERROR_USER_MAPPED_FILE", 1224, dos_sharing_violation},
    {"ERROR_DISK_QUOTA_EXCEEDED", 1295, dos_disk_full},
    {"ERROR_PRIVILEGE_NOT_HELD", 1314, dos_access_denied},
    {"ERROR_NO_SYSTEM_RESOURCES", 1450, dos_insufficient_memory},
    {"ERROR_COMMITMENT_LIMIT", 1455, dos_insufficient_memory},
    {"ERROR_CANT_ACCESS_FILE", 1920, dos_access_denied},
    {"ERROR_CANT_RESOLVE_FILENAME", 1921, dos_path_not_found},
    {"ERROR_FILE_READ_ONLY", 6009, dos_access_denied},
    {"Unknown", 0xFFFFFFFF, dos_general_failure},
};

class Win32Codes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(Win32Codes, TakeTheDosCodeOfWhatTheyMean) {
  const CodeCase& c = GetParam();
  EXPECT_EQ(dos_code_of_win32_error(c.win32), c.dos);
}

INSTANTIATE_TEST_SUITE_P(Codes, Win32Codes, ::testing::ValuesIn(code_cases),
                         [](const auto& info) { return std::string(info.param.meaning); });

struct QueryCase {
  const char* meaning;
  std::uint32_t win32;
  bool unsupported;
};

const QueryCase query_cases[] = {
    {"ERROR_INVALID_FUNCTION", 1, true},
    {"ERROR_NOT_SUPPORTED", 50, true},
    {"ERROR_INVALID_PARAMETER", 87, true},
    {"ERROR_CALL_NOT_IMPLEMENTED", 120, true},
    {"ERROR_INVALID_LEVEL", 124, true},
    // The file's or the handle's own failures: the answer is there, but not given.
    {"ERROR_ACCESS_DENIED", 5, false},
    {"ERROR_INVALID_HANDLE", 6, false},
    {"ERROR_NOT_ENOUGH_MEMORY", 8, false},
    {"ERROR_PRIVILEGE_NOT_HELD", 1314, false},
    {"ERROR_OPERATION_ABORTED", 995, false},
    {"ERROR_SUCCESS", 0, false},
};

class Win32Queries : public ::testing::TestWithParam<QueryCase> {};

TEST_P(Win32Queries, OnlyAQueryTheFileSystemLacksIsUnsupported) {
  EXPECT_EQ(win32_query_unsupported(GetParam().win32), GetParam().unsupported);
}

INSTANTIATE_TEST_SUITE_P(Codes, Win32Queries, ::testing::ValuesIn(query_cases),
                         [](const auto& info) { return std::string(info.param.meaning); });

}  // namespace
}  // namespace vornex
