// Append files: writing from the end-of-text mark, the number text, and their errors.
#include "services/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "services/console.h"
#include "services/errors.h"
#include "services/program_end.h"
#include "support/file_service_fixture.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

TEST_F(FilesTest, AppendResumesOnTheEndOfTextMark) {
  write_file_bytes(path("out.txt"), "ABC\x1A");
  open_append(3, path("out.txt"));
  write_text(3, "Q");
  close_file(3);
  EXPECT_EQ(written_bytes(path("out.txt")), "ABCQ");
}

TEST_F(FilesTest, AppendOverwritesFromTheMarkAndKeepsWhatFollows) {
  write_file_bytes(path("out.txt"),
                   "AB\x1A"
                   "CDEF");
  open_append(3, path("out.txt"));
  write_text(3, "xy");
  close_file(3);
  EXPECT_EQ(written_bytes(path("out.txt")), "ABxyDEF");
}

TEST_F(FilesTest, AppendLooksForTheMarkOnlyInTheLast256Bytes) {
  std::string contents(1000, '.');
  contents[10] = '\x1A';
  write_file_bytes(path("out.txt"), contents);
  open_append(3, path("out.txt"));
  write_text(3, "Q");
  close_file(3);
  EXPECT_EQ(written_bytes(path("out.txt")), contents + "Q");

  // 256 bytes from the end is still inside the search.
  contents.assign(1000, '.');
  contents[1000 - 256] = '\x1A';
  write_file_bytes(path("out.txt"), contents);
  open_append(3, path("out.txt"));
  write_text(3, "Q");
  close_file(3);
  contents[1000 - 256] = 'Q';
  EXPECT_EQ(written_bytes(path("out.txt")), contents);
}

// A writer that keeps an append file open and resumes it where it would have reopened it
// leaves the same bytes as one that closes and reopens: the position moves to a mark
// still ahead in the file's last bytes, and stays put once the end is clean.
TEST_F(FilesTest, ResumingAnAppendFileLandsWhereReopeningItWould) {
  struct Case {
    const char* what;
    std::string contents;
    std::vector<std::string> texts;
  };
  const std::string junk_marks = std::string("AB\x1A") + "0123\x1A" + "456789\x1A" + "xyz";
  const std::vector<Case> cases = {
      {"no mark", "old text\r\n", {"one", "two", "three"}},
      {"an empty file", "", {"one", "two"}},
      {"marks ahead of the writes", junk_marks, {"a", "bb", "c", "dddddddddddd", "e"}},
      {"a text that holds a mark", "start", {"x\x1Ay", "z", "w"}},
      {"a mark farther back than the search",
       std::string(300, '.') + "\x1A" + std::string(300, '-'),
       {"p", "q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file_bytes(path("reopened.txt"), c.contents);
    for (const std::string& text : c.texts) {
      open_append(3, path("reopened.txt"));
      write_text(3, text);
      close_file(3);
    }
    write_file_bytes(path("resumed.txt"), c.contents);
    open_append(3, path("resumed.txt"));
    for (const std::string& text : c.texts) {
      resume_append(3);
      write_text(3, text);
    }
    close_file(3);
    EXPECT_EQ(written_bytes(path("resumed.txt")), written_bytes(path("reopened.txt")));
  }
}

TEST_F(FilesTest, ResumeAppendRefusesAFileNotOpenForAppending) {
  open_records(1, path("records.dat"), 8);
  EXPECT_EQ(raised_by([] { resume_append(1); }), 54);
  close_file(1);
}

TEST_F(FilesTest, AppendCreatesAMissingFileAndWritesExactly) {
  open_append(3, path("Paper.txt"));
  EXPECT_EQ(read_file_bytes(path("Paper.txt")), "");
  const std::string text = std::string(50, 'q') + std::string(30, ' ');
  write_text(3, text);
  write_text(3, "");
  end_file_line(3);
  close_file(3);
  EXPECT_EQ(written_bytes(path("Paper.txt")), text + "\r\n");
  open_append(3, path("PAPER.TXT"));  // found again whatever the case
  write_text(3, "z");
  close_file(3);
  EXPECT_EQ(written_bytes(path("Paper.txt")), text + "\r\nz");
  EXPECT_FALSE(file_exists(path("PAPER.TXT")));
}

TEST_F(FilesTest, AppendRefusesReadingAndAtEnd) {
  open_append(3, path("out.txt"));
  EXPECT_EQ(raised_by([] { at_end(3); }), 54);
  EXPECT_EQ(raised_by([] { read_line_view(3); }), 54);
}

TEST_F(FilesTest, AppendOfACharacterDeviceRaises54AndLeavesTheNumberFree) {
  EXPECT_EQ(raised_by([] { open_append(3, "/dev/null"); }), 54);
  EXPECT_EQ(raised_by([] {
              close_file(3);
              at_end(3);
            }),
            52);
}

TEST_F(FilesTest, TextWritePastTheFileSizeLimitRaises61) {
  open_append(3, path("out.txt"));
  std::optional<FileSizeLimit> limit(std::in_place, 10);
  const int16_t number = raised_by([] { write_text(3, std::string(20, 'x')); });
  limit.reset();
  EXPECT_EQ(number, 61);
}

}  // namespace
}  // namespace vornex
