// The manual page: it renders without a single warning, has the sections of an installed
// program with examples on the installed sample, and an install puts it where man finds
// it, compressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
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

ProgramResult rendered() {
  return shell("groff -man -Tutf8 -P-cbou '" + manual_page + "'");
}

TEST(ManualPage, NamesTheProgramAndEveryOption) {
  const ProgramResult r = rendered();
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  for (const char* text : {"vornex - compose test papers", "--seed n", "-h, --help",
                           "-V, --version", "KOVLAB1.DAT", "NO_COLOR", "EXIT STATUS", "ERRORS"}) {
    EXPECT_NE(r.output.find(text), std::string::npos) << text;
  }
}

// The sections a reader of an installed program looks for, each a heading of its own.
TEST(ManualPage, HasTheSectionsOfAnInstalledProgram) {
  const ProgramResult r = rendered();
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  for (const char* heading :
       {"FILES", "SIGNALS", "DIAGNOSTICS", "EXAMPLES", "REPORTING BUGS", "COPYRIGHT", "SEE ALSO"}) {
    EXPECT_NE(r.output.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
  }
  // Filled text may stretch or break the spaces between words.
  for (const char* reference :
       {R"(flock\(1\))", R"(nohup\(1\))", R"(License:\s+MIT\s+\(Expat\))"}) {
    EXPECT_TRUE(std::regex_search(r.output, std::regex(reference))) << reference;
  }
}

// The examples work on a copy of the installed sample in a folder the reader can write,
// and FILES names the sample there.
TEST(ManualPage, ExamplesCopyTheInstalledSampleIntoAFolderOfOnesOwn) {
  const ProgramResult r = rendered();
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  const std::string sample = "/usr/share/doc/vornex/earth-science.txt";
  const auto files = r.output.find("\nFILES\n");
  const auto examples = r.output.find("\nEXAMPLES\n");
  ASSERT_NE(files, std::string::npos);
  ASSERT_NE(examples, std::string::npos);
  EXPECT_NE(r.output.find(sample, files), std::string::npos) << "FILES lacks the sample";
  EXPECT_NE(r.output.find("cp " + sample + " .", examples), std::string::npos);
  EXPECT_NE(r.output.find("vornex --check earth-science.txt", examples), std::string::npos);
  EXPECT_EQ(r.output.find("examples/earth-science.txt", examples), std::string::npos)
      << "an example names the sample of the source instead of the installed one";
}

// Bugs go to the address the package names as its maintainer's.
TEST(ManualPage, ReportingBugsNamesThePackagesContact) {
  const std::string install =
      read_file_bytes(std::string(VORNEX_SOURCE_DIR) + "/cmake/install.cmake");
  const std::string marker = "set(CPACK_PACKAGE_CONTACT \"";
  const auto at = install.find(marker);
  ASSERT_NE(at, std::string::npos);
  const auto from = install.find('<', at);
  const std::string address = install.substr(from, install.find('>', from) + 1 - from);
  const ProgramResult r = rendered();
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  const auto bugs = r.output.find("\nREPORTING BUGS\n");
  ASSERT_NE(bugs, std::string::npos);
  EXPECT_NE(r.output.find(address, bugs), std::string::npos) << address;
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
