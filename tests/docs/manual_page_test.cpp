// The manual page: it renders without a single warning, and an install puts it where
// man finds it, compressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

// Runs groff, cmake, gzip and cmp through the shell on the manual page source and judges them by
// exit status and output. The tests share only this path and the shell helper, which gives each
// command 60 seconds.
const std::string manual_page = std::string(VORNEX_SOURCE_DIR) + "/docs/vornex.1";

ProgramResult shell(const std::string& command) {
  ProgramRun r;
  r.program = "/bin/sh";
  r.arguments = {"-c", command};
  r.timeout_ms = 60'000;
  return run_program(r);
}

TEST(ManualPage, RendersWithoutWarningsOnEveryDevice) {
  for (const char* device : {"utf8", "ascii", "latin1"}) {
    SCOPED_TRACE(device);
    // -ww turns on all warnings and -z drops the formatted page. A warning does not change groff's
    // exit status, so the empty error output is what proves there was none.
    const ProgramResult r =
        shell(std::string("groff -ww -man -T") + device + " -z '" + manual_page + "'");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.errors, "");
  }
}

TEST(ManualPage, NamesTheProgramAndEveryOption) {
  // The options after -P go to the terminal driver and turn off colour, overstriking and
  // underlining, so that "--seed n" can be found as plain text.
  const ProgramResult r = shell("groff -man -Tutf8 -P-cbou '" + manual_page + "'");
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  for (const char* text : {"vornex - compose test papers", "--seed n", "-h, --help",
                           "-V, --version", "KOVLAB1.DAT", "NO_COLOR", "EXIT STATUS", "ERRORS"}) {
    EXPECT_NE(r.output.find(text), std::string::npos) << text;
  }
}

TEST(ManualPage, InstallPutsItInShareManMan1) {
  const std::filesystem::path prefix = make_temp_dir();
  const ProgramResult r =
      shell("cmake --install '" VORNEX_BUILD_DIR "' --prefix '" + prefix.string() + "' >/dev/null");
  // Not an ASSERT: the test has to go on to remove_temp_dir at its end.
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  // Compressed, as Debian keeps manual pages; man reads it as it is.
  const std::filesystem::path page = prefix / "share/man/man1/vornex.1.gz";
  EXPECT_TRUE(std::filesystem::is_regular_file(page));
  // The status of a pipeline is that of its last command, here cmp, which gives 0 only when the
  // unpacked page equals the source byte for byte.
  const ProgramResult unpacked =
      shell("gzip -dc '" + page.string() + "' | cmp - '" + manual_page + "'");
  EXPECT_EQ(unpacked.exit_status, 0) << unpacked.output << unpacked.errors;
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "bin/vornex"));
  remove_temp_dir(prefix);
}

}  // namespace
}  // namespace vornex
