// The installed files that the README and the manual page name, by their path under /usr,
// are where an install puts them, and the sample bank their examples copy is the source's.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

const std::string source_dir = VORNEX_SOURCE_DIR;

// Every path under /usr/share/doc/vornex/ that `text` names.
std::set<std::string> doc_paths_in(const std::string& text) {
  const std::regex path("/usr/share/doc/vornex/[A-Za-z0-9._-]*[A-Za-z0-9_-]");
  std::set<std::string> paths;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator();
       ++it)
    paths.insert(it->str());
  return paths;
}

class InstalledPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = make_temp_dir();
    ProgramRun r;
    r.program = "/bin/sh";
    r.arguments = {"-c", "cmake --install '" VORNEX_BUILD_DIR "' --prefix '" + prefix_.string() +
                             "' >/dev/null"};
    r.timeout_ms = 60'000;
    const ProgramResult installed = run_program(r);
    ASSERT_EQ(installed.exit_status, 0) << installed.errors;
  }
  void TearDown() override { remove_temp_dir(prefix_); }

  // The installed file that `path` (under /usr) names.
  std::filesystem::path installed(const std::string& path) const {
    return prefix_ / path.substr(std::string("/usr/").size());
  }

  std::filesystem::path prefix_;
};

TEST_F(InstalledPaths, EveryDocumentPathTheDocumentsNameIsInstalled) {
  // The manual page's source spells a hyphen \-.
  std::string manual = read_file_bytes(source_dir + "/docs/vornex.1");
  manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
  for (const auto& [document, text] :
       {std::pair{"README.md", read_file_bytes(source_dir + "/README.md")},
        std::pair{"docs/vornex.1", manual}}) {
    SCOPED_TRACE(document);
    const std::set<std::string> paths = doc_paths_in(text);
    EXPECT_TRUE(paths.contains("/usr/share/doc/vornex/earth-science.txt"));
    for (const std::string& path : paths)
      EXPECT_TRUE(std::filesystem::is_regular_file(installed(path))) << path << " is not installed";
  }
}

TEST_F(InstalledPaths, TheSampleIsTheSources) {
  EXPECT_EQ(read_file_bytes(installed("/usr/share/doc/vornex/earth-science.txt")),
            read_file_bytes(source_dir + "/examples/earth-science.txt"));
}

}  // namespace
}  // namespace vornex
