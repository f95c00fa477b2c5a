// The one read of a question bank, which the indexer and --check share: the bank's lines
// in order, each with the part of it a question line holds and whether it is blank or the
// bank's last, grouped into questions. A blank line closes a question (one with no lines
// before it closes an empty one); the last line ends the last question, and a blank last
// line is no line of it.
#pragma once

#include <cstdint>
#include <string_view>

#include "indexing/work_files.h"
#include "services/blank_text.h"
#include "services/files.h"

namespace vornex {

struct BankLine {
  std::string_view text;  // the whole line, without its line end
  std::string_view cut;   // what of it a question line holds (question_line_text)
  bool blank = false;     // the question line is blank
  bool last = false;      // no line follows
};

// Reads the open text input `bank_file` to its end, telling `questions`:
// - begin_question(), before the first line of each question;
// - take_line(line) for every line that is not blank and take_blank_line(line) for every
//   one that is, in order (a view that holds until the next line);
// - end_question(line), after the line that ends the question: a blank line or the last.
// Whether a line is blank depends on the bank alone, so no processor guesses it well: it is
// tested once a line.
// A bank with no line at all tells nothing. The calls are inlined into the loop, which
// runs for every line of the bank.
//
// The indexer's loop is the one caller of read_line_view that tells the last line, which
// it then has inlined; any other loop takes `LineRead::apart`, the same read by the same
// code as a function of its own (services/line_reader.h).
enum class LineRead : uint8_t { inlined, apart };

template <LineRead read = LineRead::inlined, typename Questions>
void read_bank_questions(int16_t bank_file, Questions& questions) {
  // Every later question begins after a line that was not the bank's last, so the bank's
  // end is looked for apart only before the first.
  if (at_end(bank_file)) return;
  for (;;) {
    questions.begin_question();
    for (;;) {
      BankLine line;
      line.text = read == LineRead::inlined ? read_line_view(bank_file, line.last)
                                            : read_line_view_apart(bank_file, line.last);
      line.cut = question_line_text(line.text);
      // Blanks pad the line to its 80 bytes, so it is blank when what it holds is.
      line.blank = is_blank(line.cut);
      if (line.blank) {
        questions.take_blank_line(line);
        questions.end_question(line);
        if (line.last) return;
        break;
      }
      questions.take_line(line);
      if (line.last) {
        questions.end_question(line);
        return;
      }
    }
  }
}

}  // namespace vornex
