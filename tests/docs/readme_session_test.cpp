// The README's session, word for word: the answers its text gives, typed into the built
// program in a folder holding the sample bank where the session names it, end on the
// screen the README shows, and the papers begin as the README shows them (which questions
// come is the draw's, so each question shown and each one written is one of the bank's).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

const fs::path source_dir = VORNEX_SOURCE_DIR;

// The README's section `heading` ("## A session") up to the next heading of its level.
std::string readme_section(const std::string& heading) {
  const std::string readme = read_file_bytes(source_dir / "README.md");
  const std::size_t start = readme.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  const std::size_t end = readme.find("\n## ", start + 1);
  return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The lines of the first fenced block after `after` in `text`, each ended by a line feed.
std::string block_after(const std::string& text, const std::string& after) {
  const std::size_t from = text.find(after);
  if (from == std::string::npos) return "";
  const std::size_t open = text.find("\n```\n", from);
  if (open == std::string::npos) return "";
  const std::size_t body = open + 5;
  const std::size_t close = text.find("```\n", body);
  return close == std::string::npos ? "" : text.substr(body, close - body);
}

// Lines split at LF, a CR before it and trailing blanks removed.
std::vector<std::string> trimmed_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool is_label(const std::string& line) {
  return line.starts_with("Question No.  ");
}

class ReadmeSession : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    section_ = readme_section("## A session");
    ASSERT_FALSE(section_.empty()) << "README.md has no section \"## A session\"";
    const std::string bank = read_file_bytes(source_dir / "examples" / "earth-science.txt");
    for (const std::string& line : trimmed_lines(bank)) {
      if (!line.empty()) bank_lines_.insert(line);
    }
  }
  void TearDown() override { remove_temp_dir(dir_); }

  // The four answers of the sentence "Answer `...`, `...`, `...` and `...`".
  std::vector<std::string> answers() const {
    std::smatch m;
    const std::regex answer_sentence(
        "Answer\\s+`([^`]+)`,\\s+`([^`]+)`,\\s+`([^`]+)`\\s+and\\s+`([^`]+)`");
    if (!std::regex_search(section_, m, answer_sentence)) return {};
    return {m[1], m[2], m[3], m[4]};
  }

  // Runs the session with the README's answers, in a folder that holds a copy of the
  // sample bank, as the README has the reader make one.
  ProgramResult run_session() const {
    const std::vector<std::string> given = answers();
    fs::copy_file(source_dir / "examples" / "earth-science.txt", dir_ / "earth-science.txt");
    ProgramRun r;
    r.directory = dir_;
    for (const std::string& answer : given) r.input += answer + "\n";
    return run_program(r);
  }

  fs::path dir_;
  std::string section_;
  std::set<std::string> bank_lines_;
};

TEST_F(ReadmeSession, EndsOnTheScreenTheReadmeShows) {
  const std::vector<std::string> given = answers();
  ASSERT_EQ(given.size(), 4u) << "no sentence \"Answer `...`, `...`, `...` and `...`\"";
  const std::string screen = block_after(section_, "looks like this at the end");
  ASSERT_FALSE(screen.empty()) << "no screen after \"looks like this at the end\"";
  const ProgramResult result = run_session();
  ASSERT_EQ(result.exit_status, 0) << result.output << result.errors;
  EXPECT_EQ(result.output, screen);
  EXPECT_FALSE(file_exists(dir_ / "KOVLAB1.DAT")) << "the work files are gone, as it says";
  EXPECT_FALSE(file_exists(dir_ / "KOVLAB1.IDX"));
}

TEST_F(ReadmeSession, PapersBeginAsTheReadmeShows) {
  const std::vector<std::string> shown =
      trimmed_lines(block_after(readme_section("## The papers"), "file begins:"));
  ASSERT_GE(shown.size(), 4u) << "no papers after \"The output file begins:\"";
  const std::vector<std::string> given = answers();
  ASSERT_EQ(given.size(), 4u);
  const ProgramResult result = run_session();
  ASSERT_EQ(result.exit_status, 0) << result.output << result.errors;
  const std::vector<std::string> written = trimmed_lines(read_file_bytes(dir_ / given[3]));

  // The README's lines up to its "...": the header and each label as written; each
  // question line is a line of the bank.
  std::size_t i = 0;
  for (; i < shown.size() && shown[i] != "..."; ++i) {
    if (i > 0 && is_label(shown[i - 1])) {
      EXPECT_TRUE(bank_lines_.contains(shown[i])) << "not a line of the bank: " << shown[i];
    } else if (i < 3) {
      ASSERT_LT(i, written.size());
      EXPECT_EQ(written[i], shown[i]) << "line " << i + 1;
    }
  }
  ASSERT_LT(i, shown.size()) << "the papers shown end without \"...\"";

  // What was written: the header, then each question's label, its lines of the bank and
  // two empty lines, five times, in the README's layout.
  ASSERT_GE(written.size(), 3u);
  std::size_t at = 2;
  for (int q = 1; q <= 5; ++q) {
    ASSERT_LT(at, written.size());
    EXPECT_EQ(written[at], "Question No.  " + std::to_string(q));
    ++at;
    const std::size_t first_line = at;
    while (at < written.size() && !written[at].empty()) {
      EXPECT_TRUE(bank_lines_.contains(written[at])) << "not a line of the bank: " << written[at];
      ++at;
    }
    EXPECT_GT(at, first_line) << "question " << q << " has no line";
    ASSERT_LT(at + 1, written.size());
    EXPECT_EQ(written[at], "");
    EXPECT_EQ(written[at + 1], "");
    at += 2;
  }
  ASSERT_LT(at, written.size());
  EXPECT_EQ(written[at], "Test Paper No.  2") << "the second paper follows";
}

}  // namespace
}  // namespace vornex
