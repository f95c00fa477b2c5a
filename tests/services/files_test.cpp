// Opening and closing files by number: names, devices, numbers already open or not open.
#include "services/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/error_trap.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/program_end.h"
#include "support/file_service_fixture.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

// ---- opening ----

TEST_F(FilesTest, OpeningAnOpenNumberRaises55AndLeavesTheFirstFileUntouched) {
  write_file_bytes(path("a.txt"), "first\r\nsecond\r\n");
  write_file_bytes(path("b.txt"), "other\r\n");
  open_text_input(2, path("a.txt"), 4);
  EXPECT_EQ(read_line_view(2), "first");
  EXPECT_EQ(raised_by([&] { open_text_input(2, path("b.txt"), 128); }), 55);
  EXPECT_EQ(raised_by([&] { open_records(2, path("b.txt"), 8); }), 55);
  EXPECT_EQ(raised_by([&] { open_append(2, path("b.txt")); }), 55);
  EXPECT_EQ(read_line_view(2), "second");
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
  EXPECT_EQ(read_line_view(2), "q");
}

// A failing call tells which file it failed on: by the name it was opened with, for an
// open and for any later call on the open file alike.
TEST_F(FilesTest, AFailingCallNotesItsFile) {
  std::filesystem::create_directory(dir / "folder");
  write_file_bytes(path("one.txt"), "only\r\n");
  struct Case {
    const char* what;
    std::function<void()> call;
    int16_t error;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"a missing bank", [&] { open_text_input(2, path("bank.txt"), 128); }, 53, path("bank.txt")},
      {"a missing folder", [&] { open_append(3, path("no/papers.txt")); }, 76,
       path("no/papers.txt")},
      {"a folder as output", [&] { open_append(3, path("folder")); }, 75, path("folder")},
      {"a wildcard", [&] { open_records(1, "*.DAT", 80); }, 64, "*.DAT"},
      {"a read past the end",
       [&] {
         open_text_input(2, path("one.txt"), 128);
         read_line_view(2);
         read_line_view(2);
       },
       62, path("one.txt")},
      {"a work file that is gone", [&] { delete_work_file(path("KOVLAB1.DAT")); }, 53,
       path("KOVLAB1.DAT")},
      {"a number not open", [&] { write_text(3, "x"); }, 52, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(raised_by(c.call), c.error);
    EXPECT_EQ(error_subject().name, c.file);
    close_all_files();
  }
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
  install_error_trap(+[] { ADD_FAILURE() << "raised " << error_number() << " to the trap"; });
  try {
    run_under_error_trap([] { open_text_input(2, "com1:", 128); });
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
  EXPECT_EQ(read_line_view(2), "upper");
  close_file(2);
  open_text_input(2, path("only.txt"), 128);
  EXPECT_EQ(read_line_view(2), "only");
  close_file(2);
  // Two spellings match regardless of case: neither is taken.
  EXPECT_EQ(raised_by([&] { open_text_input(2, path("Bank.Txt"), 128); }), 53);

  // Records files are the program's own work files: only their exact names find them, so
  // a user's file whose name differs in letter case is never read, written or deleted.
  write_file_bytes(path("kovlab1.dat"), "12345678");
  open_records(1, path("KOVLAB1.DAT"), 8);
  std::vector<uint8_t> record(8);
  read_record(1, 1, record);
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
  write_own_file(path("w"), "abcd");
  ::chmod(path("w").c_str(), 0444);
  ::chmod(dir.c_str(), 0755);
  const bool was_root = ::geteuid() == 0;
  if (was_root) {
    ASSERT_EQ(::seteuid(65534), 0);
  }
  std::vector<uint8_t> record(4);
  const int16_t open_number = raised_by([&] { open_records(1, path("w"), 4); });
  const int16_t read_number = raised_by([&] { read_record(1, 1, record); });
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
      [&] { read_record(7, 1, record); },
      [&] { write_record(7, 1, record); },
      [] { read_line_view(7); },
      [] { write_text(7, "x"); },
      [] { write_integer(7, 1); },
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
  // The run's own files end with it: its records file is no longer taken as its own.
  EXPECT_EQ(raised_by([&] { open_records(1, path("a"), 8); }), 70);
  open_records(1, path("b"), 8);
}

}  // namespace
}  // namespace vornex
