// Deletion of the work files by their exact names, and its errors.
#include <gtest/gtest.h>

#include "services/files.h"
#include "support/file_service_fixture.h"

namespace vornex {
namespace {

TEST_F(FilesTest, WorkFileDeletionFailuresRaiseTheirNumbers) {
  EXPECT_EQ(raised_by([&] { delete_work_file(path("none")); }), 53);
  EXPECT_EQ(raised_by([&] { delete_work_file_if_present(path("none")); }), 0);
  EXPECT_EQ(raised_by([&] { delete_work_file(path("nodir/x")); }), 76);
  EXPECT_EQ(raised_by([&] { delete_work_file_if_present(path("nodir/x")); }), 76);
}

}  // namespace
}  // namespace vornex
