// What a word processor's export leaves in a bank that a run takes as it stands: lines that
// look blank and close no question, control bytes that go into the papers, numbered
// questions with no blank line before them, and a text in UTF-16. The bank check tells
// them; a run reads the bytes as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornex {

// The name of the first character that keeps `line` from being blank though it shows
// nothing: the line holds only white space (blanks, tabs, vertical tabs, form feeds and
// the Unicode spaces: the non-breaking space, U+1680, U+2000 to U+200B, U+202F, U+205F,
// U+3000 and U+FEFF, the byte-order mark within a text; in a line that is not UTF-8 only
// the byte 0xA0 of these) and something else than blanks. Empty when the line shows
// anything, or is blanks only. `utf8`: whether the line is UTF-8 (is_utf8).
std::string invisible_white_space(std::string_view line, bool utf8);

struct ControlByte {
  uint8_t byte;
  std::size_t column;  // from 1, in characters when the text is UTF-8, else in bytes
};

// The first control byte of `text` that a text editor shows as no character: 0x00 to
// 0x1F and 0x7F, but the tab (text), the line ends and the end-of-text mark (which no line
// holds). `utf8`: whether the text is UTF-8 (is_utf8).
std::optional<ControlByte> first_control_byte(std::string_view text, bool utf8);

// A control byte as a finding names it: "a form feed (0x0C)".
std::string control_byte_name(uint8_t byte);

// Whether the first bytes of a text say it is UTF-16: a byte-order mark FF FE or FE FF,
// or a NUL in every other place of its first bytes (and something else in the others).
bool looks_like_utf16(std::string_view first_bytes);

// The forms a question's number takes at the start of its first line: "2.", "2)", "Q2",
// "Question 2" (letters of either case; blanks and tabs may come before it).
enum class NumberForm : uint8_t { dot, parenthesis, q, question };
inline constexpr std::size_t number_form_count = 4;

struct QuestionNumber {
  NumberForm form;
  uint32_t number;
};

std::optional<QuestionNumber> question_number(std::string_view line);

// The numbered lines of a bank that may begin questions of their own but follow a line of
// the question before them, with no blank line between. A question whose first line is
// numbered, n, holds a later line numbered n + 1 in the same form (then n + 2, and so on;
// a line of that form with another number is a list of the question's own, and ends the
// watch in that question). Such lines are told when the bank's questions start that way:
// at least two of the questions it would have if each such line began one start in that
// form, and they are more than half of those questions.
struct NumberedStarts {
  struct Start {
    int64_t line;
    NumberForm form;
  };
  std::vector<Start> unmarked;  // lines that continue their question's numbering
  std::size_t first_lines[number_form_count] = {};  // questions whose first line has the form
  std::size_t questions = 0;                        // questions with a line
  std::optional<QuestionNumber> last;               // the numbering the question goes on with
};

void note_first_line(NumberedStarts& starts, std::string_view line);
void note_later_line(NumberedStarts& starts, std::string_view line, int64_t line_number);
// The lines to be told, in order.
std::vector<int64_t> unmarked_question_starts(const NumberedStarts& starts);

}  // namespace vornex
