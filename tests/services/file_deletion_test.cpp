// Deletion by name and by pattern, and its errors.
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
