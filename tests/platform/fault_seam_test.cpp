// The fault seam in the file calls: a hook installed in the process is asked before every
// write, sync and close at the system's edge, with the descriptor the system's call is
// made on, and a call it fails ends as the system's own failure would, in the DOS code of
// the error it gives; a failed close still closes its descriptor.
#include "platform/files/fault_seam.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/durability.h"
#include "platform/files/lock_calls.h"
#include "support/dos_create.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

struct Asked {
  FaultCall call;
  int fd;
  bool operator==(const Asked&) const = default;
};

void PrintTo(const Asked& a, std::ostream* os) {
  *os << static_cast<int>(a.call) << " on " << a.fd;
}

std::vector<Asked> asked;
FaultCall failing_call = FaultCall::write;
int failing_answer = 0;  // the hook's answer for failing_call; 0: every call is made

int recording_hook(FaultCall call, int fd) {
  asked.push_back({call, fd});
  return call == failing_call ? failing_answer : 0;
}

const std::span<const uint8_t> abc(reinterpret_cast<const uint8_t*>("abc"), 3);

bool closed(int fd) {
  return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

class FaultSeamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    asked.clear();
    failing_answer = 0;
    fault_hook = &recording_hook;
  }
  void TearDown() override {
    fault_hook = nullptr;
    remove_temp_dir(dir_);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(FaultSeamTest, EveryWriteSyncAndCloseIsAskedOnItsDescriptor) {
  const int fd = dos_create(path("papers.txt"));
  ASSERT_GE(fd, 0);
  ASSERT_EQ(dos_write(fd, abc), 3);
  const int lock = duplicate_for_lock(fd);
  ASSERT_GE(lock, 0);
  EXPECT_TRUE(sync_file(fd));
  EXPECT_TRUE(close_lock_descriptor(lock));
  EXPECT_TRUE(dos_close(fd));
  // A new file's first write may find the disk full: it goes out at once.
  EXPECT_EQ(asked, (std::vector<Asked>{{FaultCall::write, fd},
                                       {FaultCall::sync, fd},
                                       {FaultCall::close, lock},
                                       {FaultCall::close, fd}}));
  EXPECT_EQ(read_file_bytes(path("papers.txt")), "abc");

  // A folder is synced through a descriptor of its own.
  asked.clear();
  EXPECT_TRUE(sync_folder_entry(path("papers.txt")));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].call, FaultCall::sync);
}

// A call the hook fails, and the DOS code the file calls report for it.
struct FailedCall {
  const char* name;
  FaultCall call;
  int answer;
  int dos_code;
  // Makes the call in `dir`; the DOS code of its failure, 0 when it did not fail.
  std::function<int(const std::filesystem::path& dir)> make;
};

void PrintTo(const FailedCall& c, std::ostream* os) {
  *os << c.name;
}

// A write through the disk buffers, which goes out at once where it may find the disk
// full, else at the close.
int buffered_write(const std::filesystem::path& dir) {
  const int fd = dos_create((dir / "a").string());
  int code = dos_write(fd, abc) == 3 ? 0 : dos_last_error();
  if (!dos_close(fd) && code == 0) code = dos_last_error();
  return code;
}

// A file open twice at once is written straight through, with no gathering.
int straight_write(const std::filesystem::path& dir) {
  const int first = dos_create((dir / "a").string());
  const int second = dos_open((dir / "a").string(), DosAccess::read_write);
  const int64_t taken = dos_write(second, abc);
  const int code = taken == 3 ? 0 : dos_last_error();
  fault_hook = nullptr;
  dos_close(second);
  dos_close(first);
  return code;
}

int sync(const std::filesystem::path& dir) {
  const int fd = dos_create((dir / "a").string());
  const int code = sync_file(fd) ? 0 : dos_error_of_errno(errno);
  fault_hook = nullptr;
  dos_close(fd);
  return code;
}

int file_close(const std::filesystem::path& dir) {
  const int fd = dos_create((dir / "a").string());
  const int code = dos_close(fd) ? 0 : dos_last_error();
  EXPECT_TRUE(closed(fd));
  return code;
}

int lock_close(const std::filesystem::path& dir) {
  const int fd = dos_create((dir / "a").string());
  const int lock = duplicate_for_lock(fd);
  const int code = close_lock_descriptor(lock) ? 0 : dos_error_of_errno(errno);
  EXPECT_TRUE(closed(lock));
  fault_hook = nullptr;
  dos_close(fd);
  return code;
}

const FailedCall failed_calls[] = {
    {"BufferedWriteEnospc", FaultCall::write, ENOSPC, dos_disk_full, buffered_write},
    {"BufferedWriteEio", FaultCall::write, EIO, dos_general_failure, buffered_write},
    {"BufferedWriteWritesNothing", FaultCall::write, fault_writes_nothing, dos_disk_full,
     buffered_write},
    {"StraightWriteEdquot", FaultCall::write, EDQUOT, dos_disk_full, straight_write},
    {"StraightWriteEacces", FaultCall::write, EACCES, dos_access_denied, straight_write},
    {"StraightWriteWritesNothing", FaultCall::write, fault_writes_nothing, dos_disk_full,
     straight_write},
    {"SyncEio", FaultCall::sync, EIO, dos_general_failure, sync},
    {"SyncEnospc", FaultCall::sync, ENOSPC, dos_disk_full, sync},
    {"CloseEio", FaultCall::close, EIO, dos_general_failure, file_close},
    {"LockCloseEnospc", FaultCall::close, ENOSPC, dos_disk_full, lock_close},
};

class FailedBySeam : public FaultSeamTest, public ::testing::WithParamInterface<FailedCall> {};

TEST_P(FailedBySeam, EndsAsTheSystemsFailure) {
  failing_call = GetParam().call;
  failing_answer = GetParam().answer;
  EXPECT_EQ(GetParam().make(dir_), GetParam().dos_code);
}

INSTANTIATE_TEST_SUITE_P(Calls, FailedBySeam, ::testing::ValuesIn(failed_calls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornex
