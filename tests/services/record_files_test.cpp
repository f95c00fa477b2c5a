// Records files: fixed-length records by number, short reads, and their errors.
#include "services/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "services/console.h"
#include "services/errors.h"
#include "services/program_end.h"
#include "support/file_service_fixture.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

TEST_F(FilesTest, EmptyRecordsFileReadsOneShortRecordOfZeros) {
  open_records(1, path("work.dat"), 8);
  EXPECT_TRUE(file_exists(path("work.dat")));
  EXPECT_FALSE(at_end(1));
  EXPECT_EQ(current_record_number(1), 0);
  std::vector<uint8_t> record(8, 0xEE);
  read_record(1, 1, record);
  EXPECT_EQ(record, std::vector<uint8_t>(8, 0));
  EXPECT_TRUE(at_end(1));
  EXPECT_EQ(current_record_number(1), 1);
}

TEST_F(FilesTest, StrayBytesAfterTheLastRecordReadAsAShortRecord) {
  write_own_file(path("work.idx"), "AAAAAAAABBBBBBBBCCCCCCCCddddd");
  open_records(1, path("work.idx"), 8);
  std::vector<uint8_t> record(8);
  const char* expected[] = {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC"};
  for (int32_t n = 1; n <= 3; ++n) {
    read_record(1, n, record);
    EXPECT_EQ(text_of(record), expected[n - 1]);
    EXPECT_FALSE(at_end(1));
  }
  read_record(1, 4, record);
  EXPECT_EQ(text_of(record), std::string("ddddd\0\0\0", 8));
  EXPECT_TRUE(at_end(1));
  EXPECT_EQ(current_record_number(1), 4);

  write_record(1, 4, bytes_of("DDDDDDDD"));
  EXPECT_FALSE(at_end(1));
  close_all_files();  // the work file's gathered writes go out
  EXPECT_EQ(read_file_bytes(path("work.idx")), "AAAAAAAABBBBBBBBCCCCCCCCDDDDDDDD");
}

// A padded record is its text and blanks to the record length, whether it is made in the
// gathered block (a write that continues the file) or goes by a write of its own (one that
// lands elsewhere); a text longer than the record raises 59 and writes nothing.
TEST_F(FilesTest, PaddedRecordsAreTheirTextAndBlanks) {
  open_records(1, path("w"), 8);
  write_padded_record<8>(1, 1, "ab");        // the file's first bytes
  write_padded_record<8>(1, 2, "");          // continues them
  write_padded_record<8>(1, 4, "12345678");  // past the end, a gap before it
  write_padded_record<8>(1, 1, "xyz");       // over a record written before
  EXPECT_EQ(raised_by([] { write_padded_record<8>(1, 5, "123456789"); }), 59);
  close_all_files();
  EXPECT_EQ(read_file_bytes(path("w")),
            "xyz     " + std::string(8, ' ') + std::string(8, '\0') + "12345678");
}

TEST_F(FilesTest, NumberedRecordsAreReadAndWrittenInPlace) {
  open_records(1, path("w"), 4);
  write_record(1, 3, bytes_of("3333"));  // beyond the end: the file grows
  write_record(1, 1, bytes_of("1111"));
  EXPECT_EQ(current_record_number(1), 1);
  std::vector<uint8_t> record(4);
  read_record(1, 3, record);
  EXPECT_EQ(text_of(record), "3333");
  read_record(1, 2, record);
  EXPECT_EQ(text_of(record), std::string(4, '\0'));
  EXPECT_FALSE(at_end(1));  // record 2 lies inside the file
  EXPECT_EQ(current_record_number(1), 2);
  close_file(1);
  EXPECT_EQ(read_file_bytes(path("w")), std::string("1111\0\0\0\0"
                                                    "3333",
                                                    12));
}

TEST_F(FilesTest, ReopenedRecordsFileStartsAtCursorZero) {
  write_own_file(path("w"), "12345678");
  open_records(1, path("w"), 4);
  std::vector<uint8_t> record(4);
  read_record(1, 2, record);
  close_file(1);
  open_records(1, path("w"), 4);
  EXPECT_EQ(current_record_number(1), 0);
}

TEST_F(FilesTest, BadRecordNumbersRaise63) {
  open_records(1, path("w"), 1024);
  std::vector<uint8_t> record(1024);
  EXPECT_EQ(raised_by([&] { read_record(1, 0, record); }), 63);
  EXPECT_EQ(raised_by([&] { read_record(1, -1, record); }), 63);
  EXPECT_EQ(raised_by([&] { write_record(1, 0, record); }), 63);
  EXPECT_EQ(raised_by([&] { write_record(1, INT32_MIN, record); }), 63);
  // (4194304 - 1) x 1024 is the last offset below 4 GiB; one record more is past it.
  EXPECT_EQ(raised_by([&] { read_record(1, 4194304, record); }), 0);
  EXPECT_TRUE(at_end(1));
  EXPECT_EQ(raised_by([&] { read_record(1, 4194305, record); }), 63);
  EXPECT_EQ(raised_by([&] { write_record(1, INT32_MAX, record); }), 63);
  EXPECT_EQ(read_file_bytes(path("w")), "");
}

TEST_F(FilesTest, RecordTransfersCheckModeAndLength) {
  open_records(1, path("w"), 4);
  write_file_bytes(path("t"), "text");
  open_text_input(2, path("t"), 128);
  std::vector<uint8_t> long_record(5);
  std::vector<uint8_t> record(4);
  EXPECT_EQ(raised_by([&] { read_record(1, 1, long_record); }), 59);
  EXPECT_EQ(raised_by([&] { write_record(1, 1, long_record); }), 59);
  EXPECT_EQ(raised_by([&] { read_record(2, 1, record); }), 54);
  EXPECT_EQ(raised_by([&] { write_record(2, 1, record); }), 54);
  // A shorter transfer is allowed and fills only its own length.
  write_record(1, 1, bytes_of("ab"));
  close_all_files();
  EXPECT_EQ(read_file_bytes(path("w")), "ab");
}

TEST_F(FilesTest, RecordWritePastTheFileSizeLimitRaises61) {
  open_records(1, path("w"), 4);
  const FileSizeLimit limit(6);
  EXPECT_EQ(raised_by([&] {
              write_record(1, 1, bytes_of("abcd"));
              write_record(1, 2, bytes_of("efgh"));
              release_disk_buffers();
            }),
            61);
}

// Records files are the run's own: anything that is there under the name before the run
// creates it, a device or a link included, is refused and left as it is.
TEST_F(FilesTest, RecordsFileThatIsNotTheRunsOwnRaises70) {
  write_file_bytes(path("target"), "victim");
  write_file_bytes(path("there"), "earlier");
  std::filesystem::create_symlink(path("target"), path("link"));
  std::filesystem::create_symlink(path("nowhere"), path("dangling"));
  for (const std::string& name :
       {path("there"), path("link"), path("dangling"), std::string("/dev/full")}) {
    EXPECT_EQ(raised_by([&] { open_records(1, name, 4); }), 70) << name;
  }
  EXPECT_EQ(read_file_bytes(path("target")), "victim");
  EXPECT_EQ(read_file_bytes(path("there")), "earlier");
  EXPECT_FALSE(file_exists(path("nowhere")));
}

// Once created, a records file is opened again only while its name still names it.
TEST_F(FilesTest, RecordsFileReplacedUnderItsNameRaises70) {
  open_records(1, path("w"), 4);
  write_record(1, 1, bytes_of("mine"));
  close_file(1);
  release_disk_buffers();
  std::filesystem::rename(path("w"), path("moved"));
  write_file_bytes(path("w"), "else");
  EXPECT_EQ(raised_by([&] { open_records(1, path("w"), 4); }), 70);
  std::filesystem::remove(path("w"));
  std::filesystem::create_symlink(path("moved"), path("w"));
  EXPECT_EQ(raised_by([&] { open_records(1, path("w"), 4); }), 70);
  std::filesystem::remove(path("w"));
  EXPECT_EQ(raised_by([&] { open_records(1, path("w"), 4); }), 53);
  std::filesystem::rename(path("moved"), path("w"));
  open_records(1, path("w"), 4);
  std::vector<uint8_t> record(4);
  read_record(1, 1, record);
  EXPECT_EQ(text_of(record), "mine");
}

}  // namespace
}  // namespace vornex
