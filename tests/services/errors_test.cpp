// The number a raised error carries, the program position it notes, and the error number
// tables.
#include "services/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/files/dos_errors.h"
#include "services/error_numbers.h"

namespace vornex {
namespace {

TEST(ErrorsTest, ProgramPositionNamesTheLineAndIsStable) {
  const auto here = SourcePosition::current();
  const uint32_t position = program_position_of(here);
  EXPECT_EQ(position % 100000, here.line());
  EXPECT_EQ(position, program_position_of(here));
  EXPECT_LT(position, 1u << 31);
}

TEST(ErrorsTest, RaiseNotesTheNumberAndItsPlaceAndThrows) {
  reset_error_state();
  const auto here = SourcePosition::current();
  try {
    raise_error(61, here);
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.number, 61);
  }
  EXPECT_EQ(error_number(), 61);
  EXPECT_EQ(raised_error_position(), program_position_of(here));
}

// What a raised error concerns: the file and the failed call's code, given to the error
// that is raised with them and to no other.
TEST(ErrorsTest, AFileErrorNotesItsFileAndAPlainOneNone) {
  reset_error_state();
  const auto raised = [](const std::function<void()>& raise) {
    try {
      raise();
    } catch (const RaisedError&) {
    }
    return error_subject();
  };
  ErrorSubject subject = raised([] { raise_file_error(53, "bank.txt", dos_file_not_found); });
  EXPECT_EQ(error_number(), 53);
  EXPECT_EQ(subject.name, "bank.txt");
  EXPECT_EQ(subject.dos_code, dos_file_not_found);

  subject = raised([] { raise_error(7); });
  EXPECT_EQ(subject.name, "");
  EXPECT_EQ(subject.dos_code, 0);

  // A conversion that failed earlier is raised in the file error's place, and is about
  // no file.
  pending_arithmetic_error = 6;
  subject = raised([] { raise_file_error(76, "out/papers.txt", dos_path_not_found); });
  EXPECT_EQ(error_number(), 6);
  EXPECT_EQ(subject.name, "");

  // The name is kept as it was given, up to the 255 characters an open takes of it.
  const std::string long_name(300, 'n');
  subject = raised([&] { raise_file_error(75, long_name); });
  EXPECT_EQ(subject.name, long_name.substr(0, 255));
  EXPECT_EQ(subject.dos_code, 0);
}

// The codes the platform's file calls report (platform/files/dos_errors.h), each with the error
// number the user is told; any other extended code is an access failure.
struct DosCodeCase {
  const char* meaning;
  int dos_code;
  int16_t error;
};

TEST(ErrorTables, DosCodesTheFileCallsReport) {
  const DosCodeCase cases[] = {
      {"file not found", dos_file_not_found, error_file_not_found},
      {"path not found", dos_path_not_found, 76},
      {"too many open files", dos_too_many_open_files, 67},
      {"access denied", dos_access_denied, 75},
      {"insufficient memory", dos_insufficient_memory, error_out_of_memory},
      {"no more files", dos_no_more_files, error_file_not_found},
      {"write-protected", dos_write_protected, error_permission_denied},
      {"general failure", dos_general_failure, error_device_fault},
      {"sharing violation", dos_sharing_violation, error_permission_denied},
      {"lock violation", dos_lock_violation, error_permission_denied},
      {"file exists", dos_file_exists, 75},
      {"an unknown extended code", 1000, 75},
      {"no code at all", -1, 51},
  };
  for (const DosCodeCase& c : cases) EXPECT_EQ(map_dos_error(c.dos_code), c.error) << c.meaning;
}

}  // namespace
}  // namespace vornex
