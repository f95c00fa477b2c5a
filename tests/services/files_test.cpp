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
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

// The error number that `call` raises; 0 when it raises none.
int16_t raised_by(const std::function<void()>& call) {
  reset_error_state();
  install_error_trap(+[] {});
  try {
    call();
  } catch (const RaisedError& e) {
    return e.number;
  }
  return 0;
}

std::vector<uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}
std::string text_of(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// A file as the disk holds it once the gathered writes of closed files are out.
std::string written_bytes(const std::string& name) {
  write_out_files();
  return read_file_bytes(name);
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_error_state();
    install_error_trap(+[] {});
    dir = make_temp_dir();
  }
  void TearDown() override {
    close_all_files();
    remove_temp_dir(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  std::filesystem::path dir;
};

// ---- records ----

TEST_F(FilesTest, EmptyRecordsFileReadsOneShortRecordOfZeros) {
  open_records(1, path("work.dat"), 8);
  EXPECT_TRUE(file_exists(path("work.dat")));
  EXPECT_FALSE(at_end(1));
  EXPECT_EQ(current_record_number(1), 0);
  std::vector<uint8_t> record(8, 0xEE);
  read_record(1, record);
  EXPECT_EQ(record, std::vector<uint8_t>(8, 0));
  EXPECT_TRUE(at_end(1));
  EXPECT_EQ(current_record_number(1), 1);
}

TEST_F(FilesTest, StrayBytesAfterTheLastRecordReadAsAShortRecord) {
  write_file_bytes(path("work.idx"), "AAAAAAAABBBBBBBBCCCCCCCCddddd");
  open_records(1, path("work.idx"), 8);
  std::vector<uint8_t> record(8);
  const char* expected[] = {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC"};
  for (const char* want : expected) {
    read_record(1, record);
    EXPECT_EQ(text_of(record), want);
    EXPECT_FALSE(at_end(1));
  }
  read_record(1, record);
  EXPECT_EQ(text_of(record), std::string("ddddd\0\0\0", 8));
  EXPECT_TRUE(at_end(1));
  EXPECT_EQ(current_record_number(1), 4);

  write_record(1, 4, bytes_of("DDDDDDDD"));
  EXPECT_FALSE(at_end(1));
  close_all_files();  // the work file's gathered writes go out
  EXPECT_EQ(read_file_bytes(path("work.idx")), "AAAAAAAABBBBBBBBCCCCCCCCDDDDDDDD");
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
  read_record(1, record);   // the next after 2
  EXPECT_EQ(text_of(record), "3333");
  EXPECT_EQ(current_record_number(1), 3);
  close_file(1);
  EXPECT_EQ(read_file_bytes(path("w")), std::string("1111\0\0\0\0"
                                                    "3333",
                                                    12));
}

TEST_F(FilesTest, ReopenedRecordsFileStartsAtCursorZero) {
  write_file_bytes(path("w"), "12345678");
  open_records(1, path("w"), 4);
  std::vector<uint8_t> record(4);
  read_record(1, record);
  close_file(1);
  open_records(1, path("w"), 4);
  EXPECT_EQ(current_record_number(1), 0);
  read_record(1, record);
  EXPECT_EQ(text_of(record), "1234");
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

TEST_F(FilesTest, NextRecordAfterTheLargestNumberRaises63) {
  open_records(1, path("w"), 1);
  std::vector<uint8_t> record(1);
  EXPECT_EQ(raised_by([&] { read_record(1, INT32_MAX, record); }), 0);
  EXPECT_EQ(raised_by([&] { read_record(1, record); }), 63);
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

TEST_F(FilesTest, RecordWriteToAFullDeviceRaises61) {
  open_records(1, "/dev/full", 4);
  EXPECT_EQ(raised_by([&] { write_record(1, 1, bytes_of("abcd")); }), 61);
}

// ---- text input ----

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadLineTest : public FilesTest,
                     public ::testing::WithParamInterface<std::tuple<LineCase, int16_t>> {};

TEST_P(ReadLineTest, YieldsTheLinesThenAtEndThen62) {
  const auto& [c, buffer_size] = GetParam();
  write_file_bytes(path("bank.txt"), c.bytes);
  open_text_input(2, path("bank.txt"), buffer_size);
  std::vector<std::string> lines;
  // Bounded, so that a reader stuck on one line fails instead of looping.
  for (int i = 0; i < 8 && !at_end(2); ++i) lines.push_back(read_line(2));
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(raised_by([] { read_line(2); }), 62);
  EXPECT_TRUE(at_end(2));  // a 0x1A stays unconsumed
  EXPECT_EQ(raised_by([] { read_line(2); }), 62);
}

const LineCase line_cases[] = {
    {"cr", "A\rB", {"A", "B"}},
    {"lf", "A\nB\n", {"A", "B"}},
    {"crlf", "A\r\nB", {"A", "B"}},
    {"crlf_at_end", "A\r\nB\r\n", {"A", "B"}},
    {"lf_then_crlf", "A\nB\r\n", {"A", "B"}},
    {"cr_cr_lf", "A\r\r\nB", {"A", "", "B"}},
    {"lf_cr", "A\n\rB", {"A", "", "B"}},
    {"end_of_text_mark",
     "A\r\n\x1A"
     "BCD",
     {"A"}},
    {"mark_inside_a_line",
     "AB\x1A"
     "C\r\n",
     {"AB"}},
    {"empty_file", "", {}},
    {"only_a_mark", "\x1A", {}},
    {"empty_lines", "\r\n\r\n", {"", ""}},
    {"tab_and_blanks_kept", "\t a  \r\n", {"\t a  "}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadLineTest,
                         ::testing::Combine(::testing::ValuesIn(line_cases),
                                            ::testing::Values<int16_t>(1, 3, 128)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_buffer" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST_F(FilesTest, LinesUpTo32750CharactersAreRead) {
  const std::string longest(32750, 'x');
  write_file_bytes(path("bank.txt"), longest + "\r\n" + longest + "y\r\n");
  open_text_input(2, path("bank.txt"), 128);
  EXPECT_EQ(read_line(2), longest);
  EXPECT_EQ(raised_by([] { read_line(2); }), 15);
}

TEST_F(FilesTest, TextInputFromADeviceStopsAtItsEnd) {
  open_text_input(2, "/dev/null", 128);
  EXPECT_TRUE(at_end(2));
  EXPECT_EQ(raised_by([] { read_line(2); }), 62);
}

TEST_F(FilesTest, ANeverEndingLineFromADeviceRaises15) {
  open_text_input(2, "/dev/zero", 128);
  EXPECT_EQ(raised_by([] { read_line(2); }), 15);
}

TEST_F(FilesTest, TextInputRefusesOtherUses) {
  write_file_bytes(path("t"), "x");
  open_text_input(2, path("t"), 128);
  EXPECT_EQ(raised_by([] { write_text(2, "x"); }), 54);
  EXPECT_EQ(raised_by([] { end_file_line(2); }), 54);
  EXPECT_EQ(raised_by([] { write_number(2, 1); }), 54);
  EXPECT_EQ(raised_by([] { read_line(2); }), 0);
}

// ---- append ----

TEST_F(FilesTest, AppendResumesOnTheEndOfTextMark) {
  write_file_bytes(path("out.txt"), "ABC\x1A");
  open_append(3, path("out.txt"));
  write_text(3, "Q");
  close_file(3);
  EXPECT_EQ(written_bytes(path("out.txt")), "ABCQ");
}

TEST_F(FilesTest, AppendOverwritesFromTheMarkAndKeepsWhatFollows) {
  write_file_bytes(path("out.txt"),
                   "AB\x1A"
                   "CDEF");
  open_append(3, path("out.txt"));
  write_text(3, "xy");
  close_file(3);
  EXPECT_EQ(written_bytes(path("out.txt")), "ABxyDEF");
}

TEST_F(FilesTest, AppendLooksForTheMarkOnlyInTheLast256Bytes) {
  std::string contents(1000, '.');
  contents[10] = '\x1A';
  write_file_bytes(path("out.txt"), contents);
  open_append(3, path("out.txt"));
  write_text(3, "Q");
  close_file(3);
  EXPECT_EQ(written_bytes(path("out.txt")), contents + "Q");

  // 256 bytes from the end is still inside the search.
  contents.assign(1000, '.');
  contents[1000 - 256] = '\x1A';
  write_file_bytes(path("out.txt"), contents);
  open_append(3, path("out.txt"));
  write_text(3, "Q");
  close_file(3);
  contents[1000 - 256] = 'Q';
  EXPECT_EQ(written_bytes(path("out.txt")), contents);
}

TEST_F(FilesTest, AppendCreatesAMissingFileAndWritesExactly) {
  open_append(3, path("Paper.txt"));
  EXPECT_EQ(read_file_bytes(path("Paper.txt")), "");
  const std::string text = std::string(50, 'q') + std::string(30, ' ');
  write_text(3, text);
  write_text(3, "");
  end_file_line(3);
  close_file(3);
  EXPECT_EQ(written_bytes(path("Paper.txt")), text + "\r\n");
  open_append(3, path("PAPER.TXT"));  // found again whatever the case
  write_text(3, "z");
  close_file(3);
  EXPECT_EQ(written_bytes(path("Paper.txt")), text + "\r\nz");
  EXPECT_FALSE(file_exists(path("PAPER.TXT")));
}

TEST_F(FilesTest, WriteNumberWritesTheNumberText) {
  open_append(3, path("out.txt"));
  pending_arithmetic_error = 6;  // not looked at
  write_number(3, 42);
  write_number(3, -1.5L);
  pending_arithmetic_error = 0;
  close_file(3);
  EXPECT_EQ(written_bytes(path("out.txt")), format_number(42) + format_number(-1.5L));
}

TEST_F(FilesTest, AppendRefusesReadingAndAtEnd) {
  open_append(3, path("out.txt"));
  EXPECT_EQ(raised_by([] { at_end(3); }), 54);
  EXPECT_EQ(raised_by([] { read_line(3); }), 54);
}

TEST_F(FilesTest, AppendOfACharacterDeviceRaises54AndLeavesTheNumberFree) {
  EXPECT_EQ(raised_by([] { open_append(3, "/dev/null"); }), 54);
  EXPECT_EQ(raised_by([] {
              close_file(3);
              at_end(3);
            }),
            52);
}

TEST_F(FilesTest, TextWritePastTheFileSizeLimitRaises61) {
  open_append(3, path("out.txt"));
  std::optional<FileSizeLimit> limit(std::in_place, 10);
  const int16_t number = raised_by([] { write_text(3, std::string(20, 'x')); });
  limit.reset();
  EXPECT_EQ(number, 61);
}

// ---- opening ----

TEST_F(FilesTest, OpeningAnOpenNumberRaises55AndLeavesTheFirstFileUntouched) {
  write_file_bytes(path("a.txt"), "first\r\nsecond\r\n");
  write_file_bytes(path("b.txt"), "other\r\n");
  open_text_input(2, path("a.txt"), 4);
  EXPECT_EQ(read_line(2), "first");
  EXPECT_EQ(raised_by([&] { open_text_input(2, path("b.txt"), 128); }), 55);
  EXPECT_EQ(raised_by([&] { open_records(2, path("b.txt"), 8); }), 55);
  EXPECT_EQ(raised_by([&] { open_append(2, path("b.txt")); }), 55);
  EXPECT_EQ(read_line(2), "second");
  EXPECT_EQ(read_file_bytes(path("b.txt")), "other\r\n");
}

TEST_F(FilesTest, BadNamesRaise64BeforeAnythingElse) {
  open_records(1, path("w"), 8);
  const std::string names[] = {"", path("*.txt"), path("a?.txt")};
  for (const std::string& name : names) {
    EXPECT_EQ(raised_by([&] { open_text_input(1, name, 128); }), 64) << name;
    EXPECT_EQ(raised_by([&] { open_append(1, name); }), 64) << name;
    EXPECT_EQ(raised_by([&] { open_records(1, name, 0); }), 64) << name;
  }
}

TEST_F(FilesTest, LengthsBelowOneRaise5) {
  EXPECT_EQ(raised_by([&] { open_records(1, path("w"), 0); }), 5);
  EXPECT_EQ(raised_by([&] { open_records(1, path("w"), -8); }), 5);
  EXPECT_EQ(raised_by([&] { open_text_input(2, path("w"), 0); }), 5);
  EXPECT_FALSE(file_exists(path("w")));
}

TEST_F(FilesTest, MissingTextInputRaises53CreatesNothingAndLeavesTheNumberFree) {
  EXPECT_EQ(raised_by([&] { open_text_input(2, path("bank.txt"), 128); }), 53);
  EXPECT_FALSE(file_exists(path("bank.txt")));
  EXPECT_FALSE(file_exists(path("BANK.TXT")));
  write_file_bytes(path("bank.txt"), "q\r\n");
  open_text_input(2, path("bank.txt"), 128);
  EXPECT_EQ(read_line(2), "q");
}

TEST_F(FilesTest, MissingDirectoryRaises76ForEveryOpen) {
  const std::string name = path("nodir/file");
  EXPECT_EQ(raised_by([&] { open_text_input(1, name, 128); }), 76);
  EXPECT_EQ(raised_by([&] { open_append(1, name); }), 76);
  EXPECT_EQ(raised_by([&] { open_records(1, name, 8); }), 76);
}

TEST_F(FilesTest, DeviceNamesRaise54) {
  const char* names[] = {"NULL:", "scrn:", "CONS:x", "lpt1:", "LPT3:out", "Com2:"};
  for (const char* name : names) {
    EXPECT_EQ(raised_by([&] { open_append(3, name); }), 54) << name;
    EXPECT_EQ(raised_by([&] { open_records(1, name, 8); }), 54) << name;
  }
  const char* input_names[] = {"NULL:", "scrn:", "CONS:x", "lpt2:"};
  for (const char* name : input_names) {
    EXPECT_EQ(raised_by([&] { open_text_input(2, name, 128); }), 54) << name;
  }
  // "LPT4:" and "NUL" are no device names here: they are files.
  EXPECT_EQ(raised_by([&] { open_text_input(2, "LPT4:", 128); }), 53);
}

TEST_F(FilesTest, KeyboardOpensAsANamedDevice) {
  open_text_input(2, "kybd:", 128);
  EXPECT_EQ(raised_by([] { at_end(2); }), 54);
  EXPECT_EQ(raised_by([&] { open_text_input(2, "KYBD:", 128); }), 55);
  close_file(2);
  EXPECT_EQ(raised_by([] { at_end(2); }), 52);
}

TEST_F(FilesTest, SerialPortForTextInputRaises244AsAnUnhandledError) {
  reset_error_state();
  install_error_trap(+[] {});
  try {
    open_text_input(2, "com1:", 128);
    ADD_FAILURE() << "no error raised";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.status, 244);
  } catch (const RaisedError& e) {
    ADD_FAILURE() << "raised " << e.number << " to the trap";
  }
  EXPECT_EQ(error_number(), 244);
}

TEST_F(FilesTest, OpensFindExactNamesFirstThenAnyCase) {
  write_file_bytes(path("bank.txt"), "lower\r\n");
  write_file_bytes(path("BANK.TXT"), "upper\r\n");
  write_file_bytes(path("Only.Txt"), "only\r\n");
  open_text_input(2, path("BANK.TXT"), 128);
  EXPECT_EQ(read_line(2), "upper");
  close_file(2);
  open_text_input(2, path("only.txt"), 128);
  EXPECT_EQ(read_line(2), "only");
  close_file(2);
  // Two spellings match regardless of case: neither is taken.
  EXPECT_EQ(raised_by([&] { open_text_input(2, path("Bank.Txt"), 128); }), 53);

  // Records files are the program's own work files: only their exact names find them, so
  // a user's file whose name differs in letter case is never read, written or deleted.
  write_file_bytes(path("kovlab1.dat"), "12345678");
  open_records(1, path("KOVLAB1.DAT"), 8);
  std::vector<uint8_t> record(8);
  read_record(1, record);
  EXPECT_EQ(text_of(record), std::string(8, '\0'));
  write_record(1, 1, record);
  close_file(1);
  delete_work_file(path("KOVLAB1.DAT"));
  EXPECT_EQ(raised_by([&] { delete_work_file(path("KOVLAB1.DAT")); }), 53);
  delete_work_file_if_present(path("KOVLAB1.DAT"));
  EXPECT_EQ(read_file_bytes(path("kovlab1.dat")), "12345678");
}

TEST_F(FilesTest, OnlyTheFirst255CharactersOfANameCount) {
  const std::string prefix = path("");
  const std::string own(255 - prefix.size(), 'n');
  open_append(3, prefix + own + "IGNORED");
  close_file(3);
  EXPECT_TRUE(file_exists(prefix + own));
}

// Without root's override a read-only file gives records read access only.
TEST_F(FilesTest, ReadOnlyRecordsFileFallsBackToReadAccess) {
  write_file_bytes(path("w"), "abcd");
  ::chmod(path("w").c_str(), 0444);
  ::chmod(dir.c_str(), 0755);
  const bool was_root = ::geteuid() == 0;
  if (was_root) {
    ASSERT_EQ(::seteuid(65534), 0);
  }
  std::vector<uint8_t> record(4);
  const int16_t open_number = raised_by([&] { open_records(1, path("w"), 4); });
  const int16_t read_number = raised_by([&] { read_record(1, record); });
  const int16_t write_number = raised_by([&] { write_record(1, 1, record); });
  if (was_root) {
    ASSERT_EQ(::seteuid(0), 0);
  }
  EXPECT_EQ(open_number, 0);
  EXPECT_EQ(read_number, 0);
  EXPECT_EQ(text_of(record), "abcd");
  EXPECT_EQ(write_number, 75);
}

// ---- file numbers ----

TEST_F(FilesTest, OperationsOnANumberNotOpenRaise52) {
  std::vector<uint8_t> record(8);
  const std::function<void()> calls[] = {
      [] { at_end(7); },
      [] { current_record_number(7); },
      [&] { read_record(7, record); },
      [&] { read_record(7, 1, record); },
      [&] { write_record(7, 1, record); },
      [] { read_line(7); },
      [] { write_text(7, "x"); },
      [] { write_number(7, 1); },
      [] { end_file_line(7); },
  };
  for (const auto& call : calls) EXPECT_EQ(raised_by(call), 52);
}

TEST_F(FilesTest, ClosingFreesTheNumberAndClosingAgainIsNoError) {
  open_records(1, path("w"), 8);
  close_file(1);
  EXPECT_EQ(raised_by([] { close_file(1); }), 0);
  EXPECT_EQ(raised_by([] { close_file(9); }), 0);
  EXPECT_EQ(raised_by([] { current_record_number(1); }), 52);
  open_append(1, path("w"));
}

TEST_F(FilesTest, CloseAllFilesClosesEveryFile) {
  open_records(1, path("a"), 8);
  open_text_input(2, "KYBD:", 128);
  open_append(3, path("c"));
  close_all_files();
  for (int16_t number : {1, 2, 3}) {
    EXPECT_EQ(raised_by([number] { current_record_number(number); }), 52);
  }
  open_records(1, path("a"), 8);
}

// ---- deleting ----

TEST_F(FilesTest, DeleteRemovesAFileFoundByAnyCase) {
  write_file_bytes(path("kovlab1.dat"), "x");
  delete_file(path("KOVLAB1.DAT"));
  EXPECT_FALSE(file_exists(path("kovlab1.dat")));
  EXPECT_EQ(raised_by([&] { delete_file(path("KOVLAB1.DAT")); }), 53);
  EXPECT_EQ(raised_by([&] { delete_file_if_present(path("KOVLAB1.DAT")); }), 0);
}

TEST_F(FilesTest, DeleteFailuresRaiseTheirNumbers) {
  EXPECT_EQ(raised_by([] { delete_file(""); }), 5);
  EXPECT_EQ(raised_by([&] { delete_file(path("none")); }), 53);
  EXPECT_EQ(raised_by([&] { delete_file(path("*.none")); }), 53);
  EXPECT_EQ(raised_by([&] { delete_file(path("nodir/x")); }), 76);
  EXPECT_EQ(raised_by([&] { delete_file_if_present(path("nodir/x")); }), 76);
}

TEST_F(FilesTest, DeleteWithWildcardsRemovesEveryMatchingOrdinaryFile) {
  for (const char* name : {"p1.txt", "P2.TXT", "p10.txt", "keep.dat", ".hidden.txt"}) {
    write_file_bytes(path(name), "x");
  }
  ::mkdir(path("dir.txt").c_str(), 0755);
  delete_file(path("p?.txt"));
  EXPECT_FALSE(file_exists(path("p1.txt")));
  EXPECT_FALSE(file_exists(path("P2.TXT")));
  EXPECT_TRUE(file_exists(path("p10.txt")));
  delete_file(path("*.TXT"));
  EXPECT_FALSE(file_exists(path("p10.txt")));
  EXPECT_TRUE(file_exists(path("keep.dat")));
  EXPECT_TRUE(file_exists(path(".hidden.txt")));
  EXPECT_TRUE(file_exists(path("dir.txt")));
}

TEST_F(FilesTest, DeleteOfADirectoryNameEmptiesTheDirectory) {
  ::mkdir(path("sub").c_str(), 0755);
  write_file_bytes(path("sub/a"), "x");
  write_file_bytes(path("sub/b"), "x");
  delete_file(path("sub/"));
  EXPECT_FALSE(file_exists(path("sub/a")));
  EXPECT_FALSE(file_exists(path("sub/b")));
  EXPECT_TRUE(file_exists(path("sub")));
}

TEST_F(FilesTest, ReadOnlyMatchRaises75AndEarlierDeletionsStay) {
  write_file_bytes(path("a.tmp"), "x");
  write_file_bytes(path("b.tmp"), "x");
  write_file_bytes(path("c.tmp"), "x");
  ::chmod(path("b.tmp").c_str(), 0444);
  EXPECT_EQ(raised_by([&] { delete_file(path("*.tmp")); }), 75);
  EXPECT_FALSE(file_exists(path("a.tmp")));
  EXPECT_TRUE(file_exists(path("b.tmp")));
  EXPECT_TRUE(file_exists(path("c.tmp")));
}

}  // namespace
}  // namespace vornex
