// The work file records and finding the first free record.
#include "indexing/work_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "services/errors.h"
#include "services/files.h"
#include "support/console_fixture.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

TEST(WorkFileRecords, IndexRecordIsTwoLittleEndianSigned32BitFields) {
  const IndexRecordBytes bytes = encode_index_record({0x01020304, -1});
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            std::string("\x04\x03\x02\x01\xff\xff\xff\xff", 8));
  const IndexRecord back = decode_index_record(bytes);
  EXPECT_EQ(back.first_record, 0x01020304);
  EXPECT_EQ(back.last_record, -1);
}

TEST(WorkFileRecords, QuestionLineIsCutOrPaddedTo80) {
  EXPECT_EQ(text_of(to_question_line("abc")), "abc" + std::string(77, ' '));
  EXPECT_EQ(text_of(to_question_line(std::string(100, 'x'))), std::string(80, 'x'));
  EXPECT_EQ(text_of(to_question_line("")), std::string(80, ' '));
}

class FirstFreeRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    open_test_console();
  }
  void TearDown() override {
    close_all_files();
    remove_temp_dir(dir_);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(FirstFreeRecordTest, MissingFileIsCreatedEmpty) {
  EXPECT_EQ(first_free_record(1, path("KOVLAB1.IDX"), 8), 1);
  close_file(1);
  EXPECT_EQ(read_file_bytes(path("KOVLAB1.IDX")), "");
}

TEST_F(FirstFreeRecordTest, StrayBytesAfterTheLastWholeRecordAreOverwritten) {
  write_file_bytes(path("KOVLAB1.IDX"), "ABCDEFGHij");
  const int32_t r = first_free_record(1, path("KOVLAB1.IDX"), 8);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(at_end(1), true_value);  // as after reading the file through
  write_record(1, r, encode_index_record({5, 6}));
  close_all_files();
  EXPECT_EQ(read_file_bytes(path("KOVLAB1.IDX")), "ABCDEFGH" + std::string("\5\0\0\0\6\0\0\0", 8));
}

TEST_F(FirstFreeRecordTest, MillionRecordFileIsNotReadThrough) {
  // A sparse file: reading it through would take a million reads.
  write_file_bytes(path("KOVLAB1.DAT"), "");
  ASSERT_EQ(truncate(path("KOVLAB1.DAT").c_str(), 1'000'000LL * 80 + 7), 0);
  EXPECT_EQ(first_free_record(1, path("KOVLAB1.DAT"), 80), 1'000'001);
}

TEST_F(FirstFreeRecordTest, RecordOffsetPast32BitsIsError63) {
  // 53687091 whole records end 16 bytes before 4 GiB; record 53687092 still starts
  // below it, the one after does not.
  write_file_bytes(path("KOVLAB1.DAT"), "");
  ASSERT_EQ(truncate(path("KOVLAB1.DAT").c_str(), 53687091LL * 80), 0);
  const int32_t r = first_free_record(1, path("KOVLAB1.DAT"), 80);
  EXPECT_EQ(r, 53687092);
  write_record(1, r, to_question_line("last"));
  close_file(1);
  try {
    first_free_record(1, path("KOVLAB1.DAT"), 80);
    ADD_FAILURE() << "a record beyond 4 GiB was addressed";
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.number, 63);
  }
}

}  // namespace
}  // namespace vornex
