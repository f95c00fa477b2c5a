// The bank line reader over arbitrary bytes: a file is read line by line until its end, and
// the lines must be exactly those that the line-end rules make of the bytes.
//
// The rules: a UTF-8 byte-order mark at the very start is no text; a line ends at CR,
// CR LF or LF, none of which it holds; the first 0x1A byte ends the text; a line longer than 32,750
// characters raises error 15. Each line then makes a QuestionLine of its first bytes and blanks: a
// UTF-8 line keeps whole characters only and loses at most the three bytes of a character cut in
// two; any other line keeps 80. The first byte's top bit reads the lines by the form that tells
// whether each is the last instead of asking at_end before each.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "indexing/work_files.h"
#include "services/files.h"
#include "services/utf8_characters.h"

namespace vornex {
namespace {

constexpr int16_t bank_file = 2;
constexpr std::size_t longest_line = 32750;
// Buffer sizes to read with, chosen by the first byte: the sizes at the edges of a line
// end split across two buffers matter most.
constexpr int16_t buffer_sizes[] = {1, 2, 3, 7, 128, 512, 4096, 32767};

std::string bank_path;

// The lines the rules make of `bytes`, and whether a line too long comes first.
struct ExpectedLines {
  std::vector<std::string> lines;
  bool too_long = false;
  std::size_t consumed = 0;  // bytes taken by those lines and their ends
};

ExpectedLines lines_of(std::string_view bytes) {
  ExpectedLines e;
  const std::size_t mark_length = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  bytes.remove_prefix(mark_length);
  e.consumed = mark_length;
  const std::size_t mark = bytes.find('\x1A');
  if (mark != std::string_view::npos) bytes = bytes.substr(0, mark);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", i);
    const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
    if (stop - i > longest_line) {
      e.too_long = true;
      return e;
    }
    e.lines.emplace_back(bytes.substr(i, stop - i));
    i = stop;
    if (i < bytes.size() && bytes[i] == '\r') {
      ++i;
      if (i < bytes.size() && bytes[i] == '\n') ++i;
    } else if (i < bytes.size()) {
      ++i;  // LF
    }
    e.consumed = mark_length + i;
  }
  return e;
}

void write_bank(std::string_view bytes) {
  const int fd = open(bank_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror("writing the bank");
    std::abort();
  }
  close(fd);
}

}  // namespace
}  // namespace vornex

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/vornex-fuzz-XXXXXX";
  if (mkdtemp(dir) == nullptr) std::abort();
  vornex::bank_path = std::string(dir) + "/bank.txt";
  vornex::close_fuzz_display();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vornex;
  if (size == 0) return 0;
  const int16_t buffer_size = buffer_sizes[data[0] % std::size(buffer_sizes)];
  const bool with_last_flag = (data[0] & 0x80) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  write_bank(bytes);
  const ExpectedLines expected = lines_of(bytes);

  reset_fuzz_errors();
  std::vector<std::string> lines;
  int16_t raised = 0;
  try {
    open_text_input(bank_file, bank_path, buffer_size);
    if (!with_last_flag) {
      while (!at_end(bank_file)) lines.emplace_back(read_line_view(bank_file));
    } else if (!at_end(bank_file)) {
      // The form that tells whether the line is the last, whose view must outlive the read
      // of the next block that finding out may take.
      for (bool last = false; !last;) lines.emplace_back(read_line_view(bank_file, last));
    }
  } catch (const RaisedError& e) {
    raised = e.number;
  }
  close_all_files();

  if (expected.too_long) {
    if (raised != 15) std::abort();
    return 0;
  }
  if (raised != 0) std::abort();
  if (lines != expected.lines) std::abort();
  std::size_t total = 0;
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n\x1A") != std::string::npos) std::abort();
    total += line.size();
    const QuestionLine question_line = to_question_line(line);
    const std::string_view record = text_of(question_line);
    const bool utf8 = is_utf8(line);
    const std::size_t most = std::min<std::size_t>(line.size(), record.size());
    std::size_t kept = 0;
    while (kept < most && record[kept] == line[kept]) ++kept;
    if (record.find_first_not_of(' ', kept) != std::string_view::npos) std::abort();
    if (!utf8 && kept < most) std::abort();
    if (utf8 && (kept + 3 < most || !is_utf8(record))) std::abort();
  }
  if (total > expected.consumed || expected.consumed > bytes.size()) std::abort();
  return 0;
}
