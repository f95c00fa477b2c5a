// The exact bytes a paper adds to the output file.
#include "papers/paper_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "indexing/work_files.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/integer_text.h"
#include "services/screen.h"
#include "support/console_fixture.h"
#include "support/file_service_fixture.h"
#include "support/temp_dir.h"
#include "support/work_file_bytes.h"

namespace vornex {
namespace {

std::string index_bytes(std::initializer_list<IndexRecord> records) {
  std::string bytes;
  for (const IndexRecord& r : records) {
    const IndexRecordBytes raw = encode_index_record(r);
    bytes.append(raw.begin(), raw.end());
  }
  return bytes;
}

// The output file as the disk holds it once the gathered writes are out.
std::string output_bytes() {
  release_disk_buffers();
  return read_file_bytes("out.txt");
}

class PaperWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    open_test_console();
    // Question 1 has two lines, question 2 one line, question 3 none.
    write_own_file(std::string(work_data_file_name),
                   padded("First line of one") + padded("Second line of one   ") + padded("Two"));
    write_own_file(std::string(work_index_file_name), index_bytes({{1, 2}, {3, 3}, {4, 3}}));
    size_selection_table(table_, 3);
    table_.slots[1] = 1;
    table_.slots[2] = 2;
    table_.slots[3] = 3;
  }
  void TearDown() override { close_all_files(); }

  CurrentTempDir dir_;
  SelectionTable table_;
};

const std::string three_question_paper =
    "Test Paper No.  1 \r\n"
    "\r\n"
    "Question No.  1 \r\n" +
    padded("First line of one") + "\r\n" + padded("Second line of one") + "\r\n" +
    "\r\n\r\n"
    "Question No.  2 \r\n" +
    padded("Two") + "\r\n" +
    "\r\n\r\n"
    "Question No.  3 \r\n"
    "\r\n\r\n";

TEST_F(PaperWriterTest, PaperOfTwoOneAndZeroLineQuestions) {
  write_paper(1, table_, 3, "out.txt");
  EXPECT_EQ(output_bytes(), three_question_paper);
  EXPECT_EQ(screen_row(8),
            "Generating Test Paper No. : 1" + std::string(5, ' ') + "Question No.  3");
}

TEST_F(PaperWriterTest, PapersAreAppendedAfterWhatTheFileHolds) {
  write_file_bytes("out.txt", "earlier papers\r\n");
  write_paper(1, table_, 3, "out.txt");
  write_paper(2, table_, 3, "out.txt");
  std::string second = three_question_paper;
  second.replace(0, 18, "Test Paper No.  2 ");
  EXPECT_EQ(output_bytes(), "earlier papers\r\n" + three_question_paper + second);
}

TEST_F(PaperWriterTest, WritingResumesOnAnEndOfTextMark) {
  write_file_bytes("out.txt", "old\r\n\x1a\x1a junk");
  write_paper(1, table_, 3, "out.txt");
  EXPECT_EQ(output_bytes(), "old\r\n" + three_question_paper);
}

// What a writer that opens the output afresh for each of `texts` leaves: each open finds
// the first end-of-text mark within the file's last 256 bytes, or its end, and the text
// overwrites from there.
std::string reopened_for_each(std::string file, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    const std::size_t from = file.size() > 256 ? file.size() - 256 : 0;
    const std::size_t mark = file.find('\x1a', from);
    const std::size_t at = mark == std::string::npos ? file.size() : mark;
    if (file.size() < at + text.size()) file.resize(at + text.size());
    file.replace(at, text.size(), text);
  }
  return file;
}

// The paper keeps its output open from question to question, and every text still lands
// where a fresh open would put it: here marks lie ahead of the writes, so each label and
// each question's lines jump to the next mark and leave the bytes before it standing.
TEST_F(PaperWriterTest, TextsLandOnTheMarksAheadAsIfTheOutputWereReopened) {
  const std::string earlier = "old\r\n\x1a" + std::string(30, '.') + "\x1a" + std::string(40, '-') +
                              "\x1a" + std::string(25, '=') + "\x1a" + "tail";
  write_file_bytes("out.txt", earlier);
  write_paper(1, table_, 3, "out.txt");
  const std::vector<std::string> texts = {
      "Test Paper No.  1 \r\n\r\n",
      "Question No.  1 \r\n",
      padded("First line of one") + "\r\n" + padded("Second line of one") + "\r\n\r\n\r\n",
      "Question No.  2 \r\n",
      padded("Two") + "\r\n\r\n\r\n",
      "Question No.  3 \r\n",
      "\r\n\r\n",
  };
  const std::string expected = reopened_for_each(earlier, texts);
  ASSERT_NE(expected, "old\r\n" + three_question_paper);  // the marks ahead do count here
  EXPECT_EQ(output_bytes(), expected);
}

// One page per paper: a form feed before every header but one that starts the file, an
// end-of-text mark at its very start counting as nothing before it.
TEST_F(PaperWriterTest, PageBreaksGoBeforeEveryPaperButTheFilesFirst) {
  struct Case {
    const char* name;
    std::string before;  // the output file before; "-" for none
    int papers;
    std::string after;
  };
  const auto paper = [](int n) {
    return "Test Paper No. " + format_integer(n) + three_question_paper.substr(18);
  };
  const std::vector<Case> cases = {
      {"NoFileOnePaper", "-", 1, paper(1)},
      {"EmptyFileThreePapers", "", 3, paper(1) + "\f" + paper(2) + "\f" + paper(3)},
      {"EarlierPapersOnePaper", "earlier\r\n", 1, "earlier\r\n\f" + paper(1)},
      {"EarlierPapersThreePapers", "earlier\r\n", 3,
       "earlier\r\n\f" + paper(1) + "\f" + paper(2) + "\f" + paper(3)},
      {"OnlyAnEndOfTextMark", "\x1A", 3, paper(1) + "\f" + paper(2) + "\f" + paper(3)},
      {"AMarkAfterText", "earlier\r\n\x1A", 1, "earlier\r\n\f" + paper(1)},
  };
  start_papers_on_new_pages(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("out.txt");
    if (c.before != "-") write_file_bytes("out.txt", c.before);
    for (int n = 1; n <= c.papers; ++n) write_paper(static_cast<int16_t>(n), table_, 3, "out.txt");
    EXPECT_EQ(output_bytes(), c.after);
  }
  start_papers_on_new_pages(false);
}

TEST_F(PaperWriterTest, NegativeCountGivesHeaderAndEmptyLine) {
  write_paper(1, table_, -2, "out.txt");
  EXPECT_EQ(output_bytes(), "Test Paper No.  1 \r\n\r\n");
  EXPECT_EQ(screen_row(8), "Generating Test Paper No. : 1");
}

TEST_F(PaperWriterTest, ShorterPositionLeavesTheOldDigitsStanding) {
  locate(8, 35);
  print_text("Question No.  100 ");
  write_paper(1, table_, 1, "out.txt");
  EXPECT_EQ(screen_row(8),
            "Generating Test Paper No. : 1" + std::string(5, ' ') + "Question No.  1 0");
}

TEST_F(PaperWriterTest, MissingOutputDirectoryIs76AndWritesNothing) {
  try {
    write_paper(1, table_, 3, "no-such-dir/out.txt");
    ADD_FAILURE() << "the paper was written";
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.number, 76);
  }
  EXPECT_FALSE(std::filesystem::exists("no-such-dir"));
}

std::vector<std::string> screen_rows(int rows) {
  std::vector<std::string> texts;
  for (int row = 1; row <= rows; ++row) texts.push_back(screen_row(row));
  return texts;
}

// In batch mode a question's number reaches the screen model only when something else is
// shown: the screen must end as if every question had been shown, after two papers (the
// second with shorter numbers than the first's last) and at an error in the lines of a
// question, also where the number outgrows row 8 and where row 8 is the last row.
struct ScreenCase {
  int rows, cols;
  bool error;  // question 110 of the first paper has no index record: its lines raise 63
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.rows << " x " << c.cols << (c.error ? ", error" : "");
}

class PaperScreenTest : public PaperWriterTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(PaperScreenTest, EndsAsIfEveryQuestionWereShown) {
  const ScreenCase& c = GetParam();
  constexpr int32_t first_paper = 120;  // numbers of one, two and three digits
  constexpr int32_t second_paper = 12;
  constexpr int32_t failing = 110;
  open_test_console(c.rows, c.cols);
  SelectionTable table;
  size_selection_table(table, first_paper);
  for (int32_t i = 1; i <= first_paper; ++i) table.slots[i] = (i - 1) % 3 + 1;
  if (c.error) table.slots[failing] = 4;
  const Screen before = screen();
  int16_t raised = 0;
  try {
    write_paper(1, table, first_paper, "out.txt");
    write_paper(2, table, second_paper, "out.txt");
  } catch (const RaisedError& e) {
    raised = e.number;
  }
  EXPECT_EQ(raised, c.error ? 63 : 0);
  const Screen lazy = screen();

  // Every question shown as it is written.
  screen() = before;
  const auto paper = [](int16_t number, int32_t questions) {
    locate(8, 1);
    print_text("Generating Test Paper No. :");
    print_integer(number);
    end_line();
    CountText position;
    for (int32_t i = 1; i <= questions; ++i) {
      position.increment();
      locate(8, 35);
      print_text("Question No. ");
      print_count(position);
      end_line();
    }
  };
  if (c.error) {
    paper(1, failing);
  } else {
    paper(1, first_paper);
    paper(2, second_paper);
  }
  const std::vector<std::string> eager_rows = screen_rows(c.rows);
  const Cursor eager_cursor = cursor();
  screen() = lazy;
  EXPECT_EQ(screen_rows(c.rows), eager_rows);
  EXPECT_EQ(cursor(), eager_cursor);
}

INSTANTIATE_TEST_SUITE_P(Screens, PaperScreenTest,
                         ::testing::Values(ScreenCase{25, 80, false}, ScreenCase{25, 80, true},
                                           ScreenCase{8, 80, false}, ScreenCase{8, 80, true},
                                           ScreenCase{25, 52, false}, ScreenCase{25, 52, true},
                                           ScreenCase{9, 50, false}, ScreenCase{25, 40, true}));

}  // namespace
}  // namespace vornex
