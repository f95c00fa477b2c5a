#include "platform/files/buffers/disk_calls.h"

#include <io.h>

#include <algorithm>
#include <limits>

#include "platform/files/win32/faulted_calls.h"
#include "platform/files/win32/open_retrying.h"

namespace vornex {

namespace {

// One ReadFile or WriteFile takes at most a DWORD's count.
DWORD count_of(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
}

// The offset of a positioned call. It moves the file pointer too, which the disk buffers
// never use: they always give an offset.
OVERLAPPED at(int64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFU);
  where.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return where;
}

bool set_allocation(HANDLE handle, int64_t size) {
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = size;
  return SetFileInformationByHandle(handle, FileAllocationInfo, &allocation, sizeof allocation);
}

}  // namespace

bool file_facts(int fd, FileFacts& facts) {
  const HANDLE handle = os_handle(fd);
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    facts.ordinary = false;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    fail_with_errno();
    return false;
  }
  // The identity every other file call gives the file, by FileIdInfo where it is had.
  if (!identity_of_handle(handle, facts.identity)) {
    fail_with_errno();
    return false;
  }
  facts.ordinary = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  facts.size =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  facts.block = 4096;
  FILE_STANDARD_INFO standard{};
  facts.whole =
      GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
      standard.AllocationSize.QuadPart >= standard.EndOfFile.QuadPart;
  return true;
}

// Windows sets no limit on the size of a file a process writes.
int64_t file_size_limit() {
  return std::numeric_limits<int64_t>::max();
}

int64_t read_at(int fd, uint8_t* data, std::size_t size, int64_t offset) {
  OVERLAPPED where = at(offset);
  DWORD count = 0;
  if (ReadFile(os_handle(fd), data, count_of(size), &count, &where)) return count;
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  return fail_with_errno();
}

int64_t write_at(int fd, const uint8_t* data, std::size_t size, int64_t offset) {
  OVERLAPPED where = at(offset);
  DWORD count = 0;
  const int fault = fault_at(FaultCall::write, fd);
  if (fault != 0 ? faulted_call(fault)
                 : WriteFile(os_handle(fd), data, count_of(size), &count, &where)) {
    return count;
  }
  return fail_with_errno();
}

bool close_file(int fd) {
  const int fault = fault_at(FaultCall::close, fd);
  const bool closed = ::_close(fd) == 0;
  if (fault == 0) return closed;
  fail_with_fault(fault);
  return false;
}

// NTFS reserves the clusters without moving the end of file. Wine has no such call
// (ERROR_CALL_NOT_IMPLEMENTED), nor do some file systems: the reservations then stop.
bool reserve_blocks(int fd, int64_t from, int64_t length) {
  if (set_allocation(os_handle(fd), from + length)) return true;
  fail_with_errno();
  return false;
}

// An allocation set to the end of file gives back what lies past it and never shortens
// the file.
void give_back_blocks_past(int fd, int64_t size) {
  if (size_now(fd) == size) set_allocation(os_handle(fd), size);
}

// Windows has no call that only starts the writeback of a range.
void start_writeback(int fd, int64_t from, int64_t length) {
  static_cast<void>(fd);
  static_cast<void>(from);
  static_cast<void>(length);
}

int64_t size_now(int fd) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(os_handle(fd), &size)) return fail_with_errno();
  return size.QuadPart;
}

}  // namespace vornex
