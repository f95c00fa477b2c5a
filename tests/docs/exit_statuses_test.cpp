// The documents agree with one another and with the program: the README's table of exit
// statuses and the manual page's EXIT STATUS list the same statuses in the same order,
// --help names each of them, and every option of --help is in both documents.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

// Cuts lists out of the README, the manual page source and the output of --help, and compares them
// as plain strings. section isolates one chapter and lines_of splits it; readme_statuses and
// manual_statuses then pick the statuses by each format's own markup. The tests compare those
// lists with each other or look their entries up in the help text, so a change of markup can fail
// a test as surely as a change of content.
const std::string source_dir = VORNEX_SOURCE_DIR;

// The text of `document` from the line that is `heading` to the next line that starts
// with `next_heading`.
std::string section(const std::string& document, const std::string& heading,
                    const std::string& next_heading) {
  const auto start = document.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  // Steps over the heading and the line feeds on both sides of it: "## Exit statuses" has 16
  // characters, so the body begins 18 after start.
  const auto body = start + heading.size() + 2;
  const auto end = document.find("\n" + next_heading, body);
  return document.substr(body, end == std::string::npos ? std::string::npos : end - body);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Text after the last line feed becomes a line too, so "a\n" gives "a" and "", and an empty text
  // gives one empty line.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> readme_statuses() {
  const std::string table =
      section(read_file_bytes(source_dir + "/README.md"), "## Exit statuses", "## ");
  std::vector<std::string> statuses;
  for (const std::string& line : lines_of(table)) {
    if (!line.starts_with("| ")) continue;
    // The first cell lies between "| " and the next " |": in "| 64 | text |" that is found at 4,
    // which leaves the 2 characters "64".
    const std::string cell = line.substr(2, line.find(" |") - 2);
    if (cell != "status" && cell.find("---") == std::string::npos) statuses.push_back(cell);
  }
  return statuses;
}

std::vector<std::string> manual_statuses() {
  const std::string list =
      section(read_file_bytes(source_dir + "/docs/vornex.1"), ".SH \"EXIT STATUS\"", ".SH ");
  const std::vector<std::string> lines = lines_of(list);
  std::vector<std::string> statuses;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    // An entry is a .TP line with its tag on the next line; dropping the 3 characters of ".B "
    // leaves the status.
    if (lines[i] == ".TP" && lines[i + 1].starts_with(".B "))
      statuses.push_back(lines[i + 1].substr(3));
  }
  return statuses;
}

std::string help_page() {
  ProgramRun r;
  r.arguments = {"--help"};
  return run_program(r).output;
}

TEST(Documents, ReadmeAndManualPageListTheSameExitStatuses) {
  const std::vector<std::string> readme = readme_statuses();
  // Without this, two headings that are not found would give two empty lists, which compare equal.
  ASSERT_GE(readme.size(), 5u) << "no table found";
  EXPECT_EQ(manual_statuses(), readme);
}

TEST(Documents, HelpNamesEveryExitStatus) {
  const std::string help = help_page();
  const auto from = help.find("Exit status:");
  ASSERT_NE(from, std::string::npos);
  const std::string paragraph = help.substr(from, help.find("\n\n", from) - from);
  for (const std::string& status : readme_statuses()) {
    if (status == "other") continue;
    // The status must not touch another digit, or 5 would be found inside 75.
    EXPECT_TRUE(std::regex_search(paragraph, std::regex("(^|[^0-9])" + status + "([^0-9]|$)")))
        << status << " is not in:\n"
        << paragraph;
  }
}

TEST(Documents, EveryOptionOfHelpIsInTheReadmeAndTheManualPage) {
  const std::string readme = read_file_bytes(source_dir + "/README.md");
  const std::string manual = read_file_bytes(source_dir + "/docs/vornex.1");
  const std::string help = help_page();
  // An option line has a short form or four blanks in its place; the second group is the long name
  // without its dashes.
  const std::regex option("\\n  (-[A-Za-z], |    )--([a-z-]+)");
  int found = 0;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[2];
    ++found;
    EXPECT_NE(readme.find("--" + name), std::string::npos) << "README lacks --" << name;
    // The manual page source writes a dash as \-, so --seed is looked for as \-\-seed.
    EXPECT_NE(manual.find("\\-\\-" + name), std::string::npos) << "manual page lacks --" << name;
  }
  // Keeps the loop from passing on a help page whose layout the expression no longer matches.
  EXPECT_GE(found, 7) << help;
}

}  // namespace
}  // namespace vornex
