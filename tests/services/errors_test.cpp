// The number a raised error carries, the program position it notes, and the error number
// tables.
#include "services/errors.h"

#include <gtest/gtest.h>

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

TEST(ErrorTables, DosCodes) {
  const int16_t expected[34] = {51, 75, 53, 76, 67, 75, 51, 241, 7,  241, 241, 51,
                                51, 51, 68, 68, 75, 74, 53, 70,  68, 71,  51,  72,
                                51, 72, 72, 72, 27, 72, 72, 57,  70, 70};
  for (int code = 0; code < 34; ++code) EXPECT_EQ(map_dos_error(code), expected[code]) << code;
  for (int code : {34, 80, 255, 1000}) EXPECT_EQ(map_dos_error(code), 75) << code;
}

TEST(ErrorTables, CriticalErrorCodes) {
  const int16_t expected[16] = {70, 68, 71, 51, 72, 51, 72, 72, 72, 27, 72, 72, 57, 51, 51, 51};
  for (int code = 0; code < 16; ++code) EXPECT_EQ(map_critical_error(code), expected[code]) << code;
}

}  // namespace
}  // namespace vornex
