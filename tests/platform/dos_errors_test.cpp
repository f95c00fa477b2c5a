#include "platform/files/dos_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vornex {
namespace {

TEST(DosErrorOfErrno, MapsEachErrnoToItsDosCode) {
  struct Case {
    int err;
    int dos;
  };
  const Case cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},   {EACCES, 5}, {EPERM, 5},
      {EISDIR, 5}, {EMFILE, 4},  {ENFILE, 4},       {ENOMEM, 8},  {EROFS, 19}, {ETXTBSY, 32},
      {EBUSY, 32}, {EIO, 31},    {EINVAL, 31},      {EEXIST, 31}, {ENXIO, 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_error_of_errno(c.err), c.dos) << "errno " << c.err;
  }
}

}  // namespace
}  // namespace vornex
