// Text input: lines ended by CR, LF or CR LF, the end-of-text mark, and their errors.
#include "services/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "services/console.h"
#include "services/errors.h"
#include "services/program_end.h"
#include "support/file_service_fixture.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadLineTest : public FilesTest,
                     public ::testing::WithParamInterface<std::tuple<LineCase, int16_t>> {};

TEST_P(ReadLineTest, YieldsTheLinesThenAtEndThen62) {
  const auto& [c, buffer_size] = GetParam();
  write_file_bytes(path("bank.txt"), c.bytes);
  open_text_input(2, path("bank.txt"), buffer_size);
  std::vector<std::string> lines;
  // Bounded, so that a reader stuck on one line fails instead of looping.
  for (int i = 0; i < 8 && !at_end(2); ++i) lines.emplace_back(read_line_view(2));
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(raised_by([] { read_line_view(2); }), 62);
  EXPECT_TRUE(at_end(2));  // a 0x1A stays unconsumed
  EXPECT_EQ(raised_by([] { read_line_view(2); }), 62);
}

// The form that also tells whether the line is the last says what at_end says after it,
// and leaves the same lines.
TEST_P(ReadLineTest, TheLastLineFlagIsWhatAtEndSays) {
  const auto& [c, buffer_size] = GetParam();
  write_file_bytes(path("bank.txt"), c.bytes);
  open_text_input(2, path("bank.txt"), buffer_size);
  open_text_input(3, path("bank.txt"), buffer_size);
  std::vector<std::string> lines;
  for (int i = 0; i < 8 && !at_end(2); ++i) {
    bool last = false;
    lines.emplace_back(read_line_view(2, last));
    EXPECT_EQ(read_line_view(3), lines.back());
    EXPECT_EQ(last, at_end(3));
    EXPECT_EQ(last, at_end(2));
  }
  EXPECT_EQ(lines, c.lines);
}

const LineCase line_cases[] = {
    {"cr", "A\rB", {"A", "B"}},
    {"lf", "A\nB\n", {"A", "B"}},
    {"crlf", "A\r\nB", {"A", "B"}},
    {"crlf_at_end", "A\r\nB\r\n", {"A", "B"}},
    {"lf_then_crlf", "A\nB\r\n", {"A", "B"}},
    {"cr_cr_lf", "A\r\r\nB", {"A", "", "B"}},
    {"lf_cr", "A\n\rB", {"A", "", "B"}},
    {"end_of_text_mark",
     "A\r\n\x1A"
     "BCD",
     {"A"}},
    {"mark_inside_a_line",
     "AB\x1A"
     "C\r\n",
     {"AB"}},
    {"empty_file", "", {}},
    {"only_a_mark", "\x1A", {}},
    {"empty_lines", "\r\n\r\n", {"", ""}},
    {"tab_and_blanks_kept", "\t a  \r\n", {"\t a  "}},
    // A UTF-8 byte-order mark at the start is no text; anywhere else, or cut short, it is.
    {"utf8_mark",
     "\xEF\xBB\xBF"
     "A\r\nB",
     {"A", "B"}},
    {"utf8_mark_alone", "\xEF\xBB\xBF", {}},
    {"utf8_mark_then_a_line_end", "\xEF\xBB\xBF\r\nA", {"", "A"}},
    {"utf8_mark_then_the_end_of_text_mark",
     "\xEF\xBB\xBF\x1A"
     "A",
     {}},
    {"utf8_mark_on_a_later_line",
     "A\r\n\xEF\xBB\xBF"
     "B",
     {"A",
      "\xEF\xBB\xBF"
      "B"}},
    {"two_utf8_marks",
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "A",
     {"\xEF\xBB\xBF"
      "A"}},
    {"part_of_a_utf8_mark",
     "\xEF\xBB"
     "A",
     {"\xEF\xBB"
      "A"}},
    {"part_of_a_utf8_mark_alone", "\xEF\xBB", {"\xEF\xBB"}},
    // Control codes that end no line, in the same eight bytes as a line end or not.
    {"control_codes_inside_lines",
     "abc\tdefghijk\x01lmnopqrstu\x1Bv\r\n"
     "\x19\x0B\x0C\twxyz\nA",
     {"abc\tdefghijk\x01lmnopqrstu\x1Bv", "\x19\x0B\x0C\twxyz", "A"}},
    // Control codes before a line end among the same sixteen bytes: each is looked at, and
    // the line ends at the CR, not at the next window's.
    {"control_codes_before_a_line_end_in_one_window",
     "a\tb\x01"
     "c\r\ndefghijklmnopqrstuvwxyz\r\nB",
     {"a\tb\x01"
      "c",
      "defghijklmnopqrstuvwxyz", "B"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadLineTest,
                         ::testing::Combine(::testing::ValuesIn(line_cases),
                                            ::testing::Values<int16_t>(1, 3, 128)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_buffer" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The end-of-text mark at each of the sixteen places of a block that follows sixteen
// ordinary bytes, with only bytes of 0x1A and above beside it: the scan that compares many
// bytes at a time must still stop on it.
TEST_F(FilesTest, AMarkAtAnyPlaceOfABlockEndsTheText) {
  for (std::size_t place = 0; place < 16; ++place) {
    SCOPED_TRACE(place);
    std::string block = "[abcdefghijklmn]";
    block[place] = '\x1A';
    write_file_bytes(path("bank.txt"), "Q1 line\r\nQ2 text:ordinary" + block + "after\r\n");
    open_text_input(2, path("bank.txt"), 128);
    EXPECT_EQ(read_line_view(2), "Q1 line");
    EXPECT_EQ(read_line_view(2), "Q2 text:ordinary" + block.substr(0, place));
    EXPECT_TRUE(at_end(2));
    close_file(2);
  }
}

TEST_F(FilesTest, LinesUpTo32750CharactersAreRead) {
  const std::string longest(32750, 'x');
  write_file_bytes(path("bank.txt"), longest + "\r\n" + longest + "y\r\n");
  open_text_input(2, path("bank.txt"), 128);
  EXPECT_EQ(read_line_view(2), longest);
  EXPECT_EQ(raised_by([] { read_line_view(2); }), 15);
}

// A line one character too long that lies wholly inside the first 32 KiB block, with its
// line end, and one that ends on the mark.
TEST_F(FilesTest, ALineTooLongInsideOneBlockRaises15) {
  for (const char* end : {"\r\nnext\r\n", "\nnext\n", "\x1A"}) {
    SCOPED_TRACE(end);
    write_file_bytes(path("bank.txt"), std::string(32751, 'x') + end);
    open_text_input(2, path("bank.txt"), 128);
    EXPECT_EQ(raised_by([] { read_line_view(2); }), 15);
    close_file(2);
  }
}

// The file is read in blocks of 32 KiB. Lines that end just before, on and just after a
// block's edge, with their CR and LF on either side of it, come out whole, also from the
// view that holds no copy of its own.
TEST_F(FilesTest, LinesAcrossTheReadAheadEdgeComeOutWhole) {
  constexpr std::size_t block = 32768;
  for (std::size_t cr_at = block - 3; cr_at <= block + 2; ++cr_at) {
    SCOPED_TRACE(cr_at);
    const std::string first(20000, 'a');
    const std::string second(cr_at - first.size() - 2, 'b');
    const std::string third = std::string(30000, 'c') + "\xC3\xA9";
    write_file_bytes(path("bank.txt"), first + "\r\n" + second + "\r\n" + third + "\r" + "d\n");
    open_text_input(2, path("bank.txt"), 128);
    EXPECT_TRUE(read_line_view(2) == first);   // no page of text on a failure
    EXPECT_TRUE(read_line_view(2) == second);  // no page of text on a failure
    EXPECT_TRUE(read_line_view(2) == third);   // no page of text on a failure
    EXPECT_EQ(read_line_view(2), "d");
    EXPECT_TRUE(at_end(2));
    close_file(2);
  }
}

TEST_F(FilesTest, TextInputFromADeviceStopsAtItsEnd) {
  open_text_input(2, "/dev/null", 128);
  EXPECT_TRUE(at_end(2));
  EXPECT_EQ(raised_by([] { read_line_view(2); }), 62);
}

// A FIFO's writer that hands the UTF-8 mark over a byte at a time: the reader still finds
// it and passes over it, however the pieces arrive.
TEST_F(FilesTest, AUtf8MarkFromAFifoInPiecesIsPassedOver) {
  const std::string fifo = path("bank.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&fifo] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    for (const std::string_view piece : {"\xEF", "\xBB",
                                         "\xBF"
                                         "A\r\n",
                                         "B"}) {
      if (::write(fd, piece.data(), piece.size()) < 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
  });
  open_text_input(2, fifo, 128);
  std::vector<std::string> lines;
  for (int i = 0; i < 4 && !at_end(2); ++i) lines.emplace_back(read_line_view(2));
  writer.join();
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B"}));
}

TEST_F(FilesTest, ANeverEndingLineFromADeviceRaises15) {
  open_text_input(2, "/dev/zero", 128);
  EXPECT_EQ(raised_by([] { read_line_view(2); }), 15);
}

TEST_F(FilesTest, TextInputRefusesOtherUses) {
  write_file_bytes(path("t"), "x");
  open_text_input(2, path("t"), 128);
  EXPECT_EQ(raised_by([] { write_text(2, "x"); }), 54);
  EXPECT_EQ(raised_by([] { end_file_line(2); }), 54);
  EXPECT_EQ(raised_by([] { write_integer(2, 1); }), 54);
  EXPECT_EQ(raised_by([] { read_line_view(2); }), 0);
}

}  // namespace
}  // namespace vornex
