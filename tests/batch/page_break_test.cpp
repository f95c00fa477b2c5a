// --page-break: whole runs whose papers are the same as without it, byte for byte, but
// for a form feed before every paper's header that does not start the output file; the
// screen is the same too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/batch_fixture.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

constexpr std::string_view bank = "A1\r\nA2\r\n\r\nB1\r\n\r\nC1\r\nC2\r\nC3\r\n\r\n\r\n";

// `papers` with a form feed put before each header that has bytes before it.
std::string with_page_breaks(const std::string& papers) {
  constexpr std::string_view header = "Test Paper No.";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = papers.find(header); at != std::string::npos;
       at = papers.find(header, at + 1)) {
    out.append(papers, from, at - from);
    if (at != 0) out += '\f';
    from = at;
  }
  out.append(papers, from);
  return out;
}

class PageBreakTest : public BatchRunTest {
 protected:
  void SetUp() override {
    BatchRunTest::SetUp();
    write_file_bytes(at("bank.txt"), bank);
  }

  // The output file after a run of `papers` papers of two questions, drawn at one tick,
  // into a file that held `before`; the screen goes to `screen`.
  std::string papers_after(const std::string& before, const std::string& papers, bool page_break,
                           std::string& screen) const {
    write_file_bytes(at("out.txt"), before);
    ProgramRun r;
    r.directory = dir_;
    r.arguments = {"--seed", "1000", "-b", "bank.txt", "-q", "2", "-n", papers, "-o", "out.txt"};
    if (page_break) r.arguments.insert(r.arguments.begin(), "-p");
    const ProgramResult result = run_program(r);
    EXPECT_EQ(result.exit_status, 0) << result.output << result.errors;
    EXPECT_EQ(result.errors, "");
    screen = result.output;
    return read_file_bytes(at("out.txt"));
  }
};

TEST_F(PageBreakTest, AFormFeedBeforeEveryPaperThatDoesNotStartTheFile) {
  struct Case {
    const char* name;
    std::string before;
    std::string papers;
  };
  const std::vector<Case> cases = {
      {"EmptyOutputOnePaper", "", "1"},
      {"EmptyOutputThreePapers", "", "3"},
      {"EarlierPapersOnePaper", "Earlier paper\r\n", "1"},
      {"EarlierPapersThreePapers", "Earlier paper\r\n", "3"},
      // Writing starts on the end-of-text mark, here the file's first byte.
      {"OnlyAnEndOfTextMark", "\x1A", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string plain_screen;
    std::string paged_screen;
    const std::string plain = papers_after(c.before, c.papers, false, plain_screen);
    const std::string paged = papers_after(c.before, c.papers, true, paged_screen);
    EXPECT_EQ(paged, with_page_breaks(plain));
    EXPECT_EQ(paged_screen, plain_screen);
  }
}

TEST_F(PageBreakTest, TheLongFormIsTheSame) {
  std::string screen;
  const std::string short_form = papers_after("x\r\n", "2", true, screen);
  write_file_bytes(at("out.txt"), "x\r\n");
  ProgramRun r;
  r.directory = dir_;
  r.arguments = {"--page-break", "--seed", "1000", "-b",     "bank.txt", "-q", "2",
                 "-n",           "2",      "-o",   "out.txt"};
  EXPECT_EQ(run_program(r).exit_status, 0);
  EXPECT_EQ(read_file_bytes(at("out.txt")), short_form);
  EXPECT_EQ(short_form.substr(0, 4), "x\r\n\f");
}

}  // namespace
}  // namespace vornex
