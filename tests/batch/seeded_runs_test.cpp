// --seed N: the papers are drawn as if the clock stood still at tick N, so the same bank,
// answers and N give the same papers again; nothing on the screen changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

namespace fs = std::filesystem;

const fs::path sample_bank = fs::path(VORNEX_SOURCE_DIR) / "examples" / "earth-science.txt";

struct SeededRun {
  ProgramResult result;
  std::string papers;
};

// One run in a fresh folder: 5 questions a paper, 3 papers, with `arguments`, of `bank`
// (the sample bank when empty).
SeededRun run_with(std::vector<std::string> arguments, const std::string& bank = "") {
  const fs::path dir = make_temp_dir();
  write_file_bytes(dir / "bank.txt", bank.empty() ? read_file_bytes(sample_bank) : bank);
  ProgramRun run;
  run.arguments = std::move(arguments);
  run.directory = dir;
  run.input = "bank.txt\n5\n3\npapers.txt\n";
  SeededRun seeded{run_program(run), {}};
  EXPECT_EQ(seeded.result.exit_status, 0) << seeded.result.output << seeded.result.errors;
  if (file_exists(dir / "papers.txt")) seeded.papers = read_file_bytes(dir / "papers.txt");
  remove_temp_dir(dir);
  return seeded;
}

TEST(SeededRuns, TheSameSeedGivesTheSamePapersAgain) {
  for (const char* seed : {"0", "672365", "1573039"}) {
    SCOPED_TRACE(seed);
    const SeededRun first = run_with({"--seed", seed});
    const SeededRun second = run_with({std::string("--seed=") + seed});
    ASSERT_FALSE(first.papers.empty());
    EXPECT_TRUE(first.papers == second.papers) << "the papers differ";
  }
}

TEST(SeededRuns, DifferentSeedsGiveDifferentPapers) {
  const std::vector<std::string> seeds = {"0", "1", "18", "672365", "1573039"};
  std::vector<std::string> papers;
  for (const std::string& seed : seeds) papers.push_back(run_with({"--seed", seed}).papers);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    for (std::size_t j = i + 1; j < seeds.size(); ++j) {
      EXPECT_FALSE(papers[i] == papers[j]) << "seeds " << seeds[i] << " and " << seeds[j];
    }
  }
}

// The papers of one run still differ from each other: the clock held still is the clock
// that has not ticked between papers, and the sequence goes on instead of starting again.
TEST(SeededRuns, ThePapersOfOneRunDiffer) {
  const std::string papers = run_with({"--seed", "672365"}).papers;
  const std::size_t second = papers.find("Test Paper No.  2");
  const std::size_t third = papers.find("Test Paper No.  3");
  ASSERT_NE(second, std::string::npos) << papers;
  ASSERT_NE(third, std::string::npos) << papers;
  // A paper's questions, after its heading line.
  const auto questions = [&](std::size_t from, std::size_t to) {
    const std::size_t start = papers.find('\n', from);
    return papers.substr(start, to - start);
  };
  EXPECT_NE(questions(0, second), questions(second, third));
}

TEST(SeededRuns, TheScreenIsTheSameAsWithoutASeed) {
  const SeededRun clock = run_with({});
  const SeededRun seeded = run_with({"--seed", "4711"});
  EXPECT_EQ(seeded.result.output, clock.result.output);
  EXPECT_EQ(seeded.result.errors, "");
  EXPECT_FALSE(seeded.papers.empty());
}

// A bank saved with a UTF-8 byte-order mark is read as the same bank without it: the same
// lines on the screen and the same papers, byte for byte; also when its first line is
// blank, which then closes an empty first question.
TEST(SeededRuns, AUtf8MarkBeforeTheBankChangesNothing) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string bank = read_file_bytes(sample_bank);
  for (const std::string& plain : {bank, "\r\n" + bank}) {
    SCOPED_TRACE(plain.substr(0, 2));
    const SeededRun without = run_with({"--seed", "672365"}, plain);
    const SeededRun with = run_with({"--seed", "672365"}, mark + plain);
    ASSERT_FALSE(without.papers.empty());
    EXPECT_TRUE(with.papers == without.papers) << "the papers differ";
    EXPECT_EQ(with.result.output, without.result.output);
  }
}

}  // namespace
}  // namespace vornex
