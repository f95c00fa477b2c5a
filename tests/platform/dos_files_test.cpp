#include "platform/files/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/dos_create.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir(); }
  void TearDown() override {
    for (int fd : handles) ::close(fd);
    remove_temp_dir(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  int keep(int fd) {
    if (fd >= 0) handles.push_back(fd);
    return fd;
  }
  std::string read_all(int fd) {
    std::string text;
    uint8_t block[64];
    int64_t n;
    while ((n = dos_read(fd, block)) > 0) text.append(reinterpret_cast<char*>(block), n);
    return text;
  }

  std::filesystem::path dir;
  std::vector<int> handles;
};

// What appeared under a name while the run was creating it there is taken only as an
// ordinary file of the user's own, never through a link.
TEST_F(DosFilesTest, OpenArrivedTakesOnlyTheUsersOwnOrdinaryFile) {
  write_file_bytes(path("target"), "the user's other file");
  std::filesystem::create_symlink(path("target"), path("link"));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  write_file_bytes(path("own"), "");
  for (const char* refused : {"link", "fifo"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(dos_open_arrived(path(refused), DosAccess::read_write), -1);
    EXPECT_EQ(dos_last_error(), dos_sharing_violation);
  }
  EXPECT_GE(keep(dos_open_arrived(path("own"), DosAccess::read_write)), 0);
  EXPECT_EQ(dos_open_arrived(path("gone"), DosAccess::read_write), -1);
  EXPECT_EQ(dos_last_error(), dos_file_not_found);
  if (geteuid() == 0) {
    write_file_bytes(path("others"), "");
    ASSERT_EQ(::chown(path("others").c_str(), 4242, 4242), 0);
    EXPECT_EQ(dos_open_arrived(path("others"), DosAccess::read_write), -1);
    EXPECT_EQ(dos_last_error(), dos_sharing_violation);
  }
  EXPECT_EQ(read_file_bytes(path("target")), "the user's other file");
}

TEST_F(DosFilesTest, OpenFindsTheExactNameBeforeAnyOtherCase) {
  write_file_bytes(path("bank.txt"), "lower");
  write_file_bytes(path("BANK.TXT"), "upper");
  const int fd = keep(dos_open(path("BANK.TXT"), DosAccess::read_only));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(read_all(fd), "upper");
}

TEST_F(DosFilesTest, OpenFallsBackToAUniqueMatchIgnoringCase) {
  write_file_bytes(path("Bank.txt"), "bank");
  const int fd = keep(dos_open(path("BANK.TXT"), DosAccess::read_only));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(read_all(fd), "bank");
}

TEST_F(DosFilesTest, SeveralMatchesIgnoringCaseCountAsNotFound) {
  write_file_bytes(path("bank.txt"), "1");
  write_file_bytes(path("BANK.txt"), "2");
  EXPECT_EQ(dos_open(path("Bank.Txt"), DosAccess::read_only), -1);
  EXPECT_EQ(dos_last_error(), dos_file_not_found);
}

TEST_F(DosFilesTest, OpenFailuresReportTheirCodes) {
  ::mkdir(path("sub").c_str(), 0755);
  write_file_bytes(path("plain"), "x");
  struct Case {
    std::string name;
    int code;
  };
  const Case cases[] = {
      {path("missing"), dos_file_not_found},
      {path("nodir/missing"), dos_path_not_found},
      {path("plain/missing"), dos_path_not_found},
      {path("sub"), dos_access_denied},
      {path(std::string(300, 'n')), dos_path_not_found},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_open(c.name, DosAccess::read_only), -1) << c.name;
    EXPECT_EQ(dos_last_error(), c.code) << c.name;
  }
}

TEST_F(DosFilesTest, CreateUsesTheNameAsTypedAndEmptiesAnExistingFile) {
  const int fd = keep(dos_create(path("New.Dat")));
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(file_exists(path("New.Dat")));
  EXPECT_FALSE(file_exists(path("NEW.DAT")));

  write_file_bytes(path("old"), "contents");
  ASSERT_GE(keep(dos_create(path("old"))), 0);
  EXPECT_EQ(read_file_bytes(path("old")), "");

  EXPECT_EQ(dos_create(path("nodir/x")), -1);
  EXPECT_EQ(dos_last_error(), dos_path_not_found);
}

// A new file is made only where no file is: one that is there, made by anyone in the
// meantime, is left whole, and exact names never fall back to a match regardless of case.
TEST_F(DosFilesTest, CreateNewLeavesAFileThatIsThereAndExactNamesFindOnlyThemselves) {
  ASSERT_GE(keep(dos_create_new(path("new.txt"))), 0);
  EXPECT_TRUE(file_exists(path("new.txt")));

  write_file_bytes(path("there.txt"), "papers of another run");
  EXPECT_EQ(dos_create_new(path("there.txt")), -1);
  EXPECT_EQ(dos_last_error(), dos_file_exists);
  EXPECT_EQ(read_file_bytes(path("there.txt")), "papers of another run");

  write_file_bytes(path("kovlab1.dat"), "user's");
  EXPECT_EQ(dos_open(path("KOVLAB1.DAT"), DosAccess::read_write, DosBuffering::until_close,
                     DosNameMatch::exact),
            -1);
  EXPECT_EQ(dos_last_error(), dos_file_not_found);
  EXPECT_FALSE(dos_delete(path("KOVLAB1.DAT"), DosNameMatch::exact));
  EXPECT_EQ(dos_last_error(), dos_file_not_found);
  EXPECT_EQ(read_file_bytes(path("kovlab1.dat")), "user's");
}

TEST_F(DosFilesTest, ReadWriteAndSeekWorkAtOffsets) {
  const int fd = keep(dos_create(path("f")));
  const std::string text = "ABCDEFGH";
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), 8);
  EXPECT_EQ(dos_write(fd, bytes), 8);
  EXPECT_EQ(dos_seek_end(fd), 8);
  EXPECT_EQ(dos_seek(fd, 2), 2);
  uint8_t got[4];
  EXPECT_EQ(dos_read(fd, got), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 4), "CDEF");
  EXPECT_EQ(dos_read(fd, got), 2);
  EXPECT_EQ(dos_read(fd, got), 0);
  // Far beyond 4 GiB the offset is still set; reading there finds nothing.
  EXPECT_EQ(dos_seek(fd, int64_t{5} << 30), int64_t{5} << 30);
  EXPECT_EQ(dos_read(fd, got), 0);
}

TEST_F(DosFilesTest, DeviceInformationTellsDevicesFromDiskFiles) {
  const int file = keep(dos_create(path("f")));
  EXPECT_EQ(dos_device_information(file) & device_info_character_device, 0);
  const int null_device = keep(dos_open("/dev/null", DosAccess::read_write));
  EXPECT_NE(dos_device_information(null_device) & device_info_character_device, 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  keep(ends[0]);
  keep(ends[1]);
  EXPECT_NE(dos_device_information(ends[0]) & device_info_character_device, 0);
  // A pipe has no offset to set: the call succeeds without effect, as on a DOS device.
  EXPECT_EQ(dos_seek(ends[0], 10), 10);
}

TEST_F(DosFilesTest, WriteToAFullDeviceReportsHowMuchWasTaken) {
  const int fd = keep(dos_open("/dev/full", DosAccess::write_only));
  ASSERT_GE(fd, 0);
  const uint8_t bytes[3] = {1, 2, 3};
  EXPECT_EQ(dos_write(fd, bytes), 0);
}

TEST_F(DosFilesTest, WritePastTheFileSizeLimitIsAPartialWrite) {
  const int fd = keep(dos_create(path("limited")));
  std::optional<FileSizeLimit> limit(std::in_place, 10);
  const std::vector<uint8_t> bytes(20, 'x');
  const int64_t taken = dos_write(fd, bytes);
  limit.reset();
  EXPECT_EQ(taken, 10);
}

std::atomic<int> signals_seen{0};
void count_signal(int) {
  ++signals_seen;
}

// Interrupts the calling thread's blocked call with SIGUSR1 (installed without
// SA_RESTART, as the program installs its handlers) and then runs `unblock`.
template <typename Unblock>
std::thread interrupt_then(Unblock unblock) {
  signals_seen = 0;
  struct sigaction action {};
  action.sa_handler = count_signal;
  action.sa_flags = 0;
  ::sigaction(SIGUSR1, &action, nullptr);
  const pthread_t target = ::pthread_self();
  return std::thread([target, unblock] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::pthread_kill(target, SIGUSR1);
    while (signals_seen == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    unblock();
  });
}

TEST_F(DosFilesTest, ReadIsRetriedAfterASignal) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  keep(ends[0]);
  keep(ends[1]);
  const int writer = ends[1];
  std::thread helper = interrupt_then([writer] { (void)!::write(writer, "x", 1); });
  uint8_t got[4];
  const int64_t count = dos_read(ends[0], got);
  helper.join();
  EXPECT_EQ(signals_seen, 1);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(got[0], 'x');
}

TEST_F(DosFilesTest, WriteIsRetriedAfterASignalUntilAllIsTaken) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  keep(ends[0]);
  keep(ends[1]);
  const int reader = ends[0];
  std::atomic<std::size_t> drained{0};
  // More than a pipe holds, so the write blocks until the helper drains it.
  const std::vector<uint8_t> bytes(1 << 18, 'y');
  std::thread helper = interrupt_then([reader, &drained, total = bytes.size()] {
    char block[4096];
    while (drained < total) {
      const ssize_t n = ::read(reader, block, sizeof block);
      if (n <= 0) break;
      drained += static_cast<std::size_t>(n);
    }
  });
  const int64_t taken = dos_write(ends[1], bytes);
  helper.join();
  EXPECT_EQ(signals_seen, 1);
  EXPECT_EQ(taken, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(drained, bytes.size());
}

TEST_F(DosFilesTest, DeleteRemovesOneFileFoundByAnyCase) {
  write_file_bytes(path("Work.Dat"), "x");
  EXPECT_TRUE(dos_delete(path("WORK.DAT")));
  EXPECT_FALSE(file_exists(path("Work.Dat")));
  EXPECT_FALSE(dos_delete(path("WORK.DAT")));
  EXPECT_EQ(dos_last_error(), dos_file_not_found);
  EXPECT_FALSE(dos_delete(path("nodir/x")));
  EXPECT_EQ(dos_last_error(), dos_path_not_found);
}

TEST_F(DosFilesTest, DeleteRefusesReadOnlyFilesAndDirectories) {
  write_file_bytes(path("locked"), "x");
  ::chmod(path("locked").c_str(), 0444);
  EXPECT_FALSE(dos_delete(path("locked")));
  EXPECT_EQ(dos_last_error(), dos_access_denied);
  EXPECT_TRUE(file_exists(path("locked")));
  ::mkdir(path("sub").c_str(), 0755);
  EXPECT_FALSE(dos_delete(path("sub")));
  EXPECT_EQ(dos_last_error(), dos_access_denied);
}

// On POSIX a file is known by its device and inode, whichever name or handle reaches it,
// buffered or not; the high half of the index stays 0.
TEST_F(DosFilesTest, IdentityIsTheDeviceAndInodeOfEveryHandle) {
  write_file_bytes(path("bank"), "one\n");
  ASSERT_EQ(::link(path("bank").c_str(), path("other").c_str()), 0);
  struct stat st {};
  ASSERT_EQ(::stat(path("bank").c_str(), &st), 0);
  const FileIdentity expected{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                              0};
  const int reading = keep(dos_open(path("bank"), DosAccess::read_only));
  const int writing = keep(dos_open(path("other"), DosAccess::read_write));
  ASSERT_GE(reading, 0);
  ASSERT_GE(writing, 0);
  for (const int handle : {reading, writing}) {
    FileIdentity identity;
    ASSERT_TRUE(dos_file_identity(handle, identity));
    EXPECT_EQ(identity, expected);
    EXPECT_TRUE(dos_same_file(handle, path("other")));
  }
  write_file_bytes(path("apart"), "one\n");
  EXPECT_FALSE(dos_same_file(reading, path("apart")));
}

}  // namespace
}  // namespace vornex
