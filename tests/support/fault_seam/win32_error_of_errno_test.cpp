// The Win32 error the Windows fault build fails a call with, for each Linux errno a test
// may give: the Windows program's error map must make of it the DOS code that the Linux
// program makes of the errno, so that both end with the same error number.
#include "support/fault_seam/win32_error_of_errno.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/files/dos_errors.h"
#include "platform/files/win32/dos_codes.h"

namespace vornex {
namespace {

TEST(Win32ErrorOfErrno, GivesTheLinuxProgramsDosCode) {
#ifndef __linux__
  GTEST_SKIP() << "the table holds Linux's errno numbers";
#endif
  // Those the file calls tell apart, and some they do not.
  for (const int linux_errno :
       {EPERM,  ENOENT,  EINTR,        EIO,    EBADF,  EAGAIN,     ENOMEM,  EACCES, EBUSY,
        EEXIST, ENOTDIR, EISDIR,       EINVAL, ENFILE, EMFILE,     ETXTBSY, EFBIG,  ENOSPC,
        EROFS,  EPIPE,   ENAMETOOLONG, ENOLCK, ELOOP,  EOPNOTSUPP, EDQUOT,  ESTALE}) {
    EXPECT_EQ(dos_code_of_win32_error(win32_error_of_linux_errno(linux_errno)),
              dos_error_of_errno(linux_errno))
        << "errno " << linux_errno;
  }
}

}  // namespace
}  // namespace vornex
