// The work file records and finding the first free record.
#include "indexing/work_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/blank_text.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/files.h"
#include "support/console_fixture.h"
#include "support/file_service_fixture.h"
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

struct CutCase {
  const char* name;
  std::string line;  // as read from the bank
  std::size_t kept;  // bytes of it in the QuestionLine; the rest are blanks
};

// A UTF-8 line longer than 80 bytes is cut before the character that would be split; any
// other line is cut at byte 80, as a line of single-byte characters.
TEST(WorkFileRecords, QuestionLineKeepsWholeUtf8Characters) {
  const std::string a78(78, 'a');
  const std::string a79(79, 'a');
  const std::vector<CutCase> table = {
      {"2_bytes_at_80_and_81", a79 + "\xC3\xA9" + "bc", 79},
      {"2_bytes_at_79_and_80_fit", a78 + "\xC3\xA9" + "bc", 80},
      {"3_bytes_at_79_to_81", a78 + "\xE2\x82\xAC" + "x", 78},
      {"3_bytes_at_80_to_82", a79 + "\xE2\x82\xAC" + "x", 79},
      {"4_bytes_at_78_to_81", std::string(77, 'a') + "\xF0\x9F\x98\x80" + "x", 77},
      {"4_bytes_at_80_to_83", a79 + "\xF0\x9F\x98\x80", 79},
      {"40_accents_fill_80_bytes",
       [] {
         std::string s;
         for (int i = 0; i < 41; ++i) s += "\xC3\xA9";
         return s;
       }(),
       80},
      {"ascii", std::string(100, 'x'), 80},
      {"invalid_after_byte_80", a79 + "\xC3\xA9" + "\xFF", 80},
      {"invalid_before_byte_80", "\xC0\xAF" + a79, 80},
      {"latin1", a79 + "\xE9\xE8\xE0", 80},
      {"latin1_short", "caf\xE9", 4},
      {"code_page_437_box", std::string(85, '\xC4'), 80},
      {"utf8_short", "caf\xC3\xA9", 5},
  };
  for (const CutCase& c : table) {
    SCOPED_TRACE(c.name);
    const std::string expected = c.line.substr(0, c.kept) + std::string(80 - c.kept, ' ');
    EXPECT_EQ(text_of(to_question_line(c.line)), expected);
  }
  // A character that does not fit is left out whole: here that leaves only blanks.
  EXPECT_TRUE(is_blank(text_of(to_question_line(std::string(79, ' ') + "\xC3\xA9x"))));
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
  write_own_file(path("KOVLAB1.IDX"), "ABCDEFGHij");
  const int32_t r = first_free_record(1, path("KOVLAB1.IDX"), 8);
  EXPECT_EQ(r, 2);
  EXPECT_TRUE(at_end(1));  // as after reading the file through
  write_record(1, r, encode_index_record({5, 6}));
  close_all_files();
  EXPECT_EQ(read_file_bytes(path("KOVLAB1.IDX")), "ABCDEFGH" + std::string("\5\0\0\0\6\0\0\0", 8));
}

TEST_F(FirstFreeRecordTest, MillionRecordFileIsNotReadThrough) {
  // A sparse file: reading it through would take a million reads.
  write_own_file(path("KOVLAB1.DAT"), "");
  ASSERT_EQ(truncate(path("KOVLAB1.DAT").c_str(), 1'000'000LL * 80 + 7), 0);
  EXPECT_EQ(first_free_record(1, path("KOVLAB1.DAT"), 80), 1'000'001);
}

TEST_F(FirstFreeRecordTest, RecordOffsetPast32BitsIsError63) {
  // 53687091 whole records end 16 bytes before 4 GiB; record 53687092 still starts
  // below it, the one after does not.
  write_own_file(path("KOVLAB1.DAT"), "");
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
