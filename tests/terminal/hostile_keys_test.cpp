// Keys no person means to type, at the bank prompt of a real terminal: escape-sequence
// garbage, every control code, a long paste, bytes that are not UTF-8, and a window that
// changes size while the prompt waits. What the line holds is seen through the bank that
// is then opened: a file of exactly that name exists, or the run ends with error 53.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/program_texts.h"
#include "support/pty_fixture.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

constexpr int answer_col = 27;            // right behind the prompt's colon
constexpr const char* pause = "<pause>";  // a step that lets a lone ESC be decided

constexpr const char* bank_text =
    "Name the largest planet.\r\n"
    "\r\n"
    "Which gas do plants take in?\r\n"
    "\r\n";

struct HostileKeys : PtyProgramTest {
  void start(int rows = 25, int cols = 80) {
    PtyStart start;
    start.directory = dir;
    start.rows = rows;
    start.cols = cols;
    start_pty_session(s, start);
    ASSERT_TRUE(wait_row_equals(s, 3, bank_prompt)) << screen_text(s);
    wait_prompt(3, answer_col);
  }
  void type_steps(const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
      if (step == pause) {
        pause_keys(s);
      } else {
        send_keys(s, step);
      }
    }
  }
  void make_bank(const std::string& name) { write_file_bytes(dir / name, bank_text); }
  // Enter was pressed on a name that a bank file has: the next prompt waits on row 5.
  void expect_bank_opened() {
    const bool opened = wait_until(s, [&] {
      const PtyCursor c = cursor_of(s);
      return row_text(s, 5).rfind("No. of questions per test?", 0) == 0 && c.row == 5 &&
             c.col == 28 && c.visible;
    });
    ASSERT_TRUE(opened) << "the bank was not opened\n" << screen_text(s);
    send_keys(s, "\x03");
    const PtyExit e = wait_exit(s);
    EXPECT_EQ(e.exit_status, 130);
  }
  // Enter was pressed on a name no file has: the file-not-found lines, status 53.
  void expect_bank_missing(const std::string& shown) {
    const PtyExit e = wait_exit(s);
    ASSERT_TRUE(e.ended);
    EXPECT_EQ(e.exit_status, 53) << screen_text(s);
    EXPECT_EQ(row_text(s, 3), bank_prompt + shown);
    EXPECT_EQ(row_text(s, 4), file_not_found_texts[0]);
  }
};

struct Garbage {
  const char* name;
  std::vector<std::string> steps;
  std::string line;   // what the line holds before Enter
  std::string shown;  // what row 3 shows behind the prompt (code 0 is a blank)
};

const std::string long_csi = "\x1b[" + std::string(300, ';') + "1A";

// Every escape sequence, finished or not, is one key of code 0 unless it is Left arrow;
// a DEL afterwards takes that one key away again.
const Garbage garbage_cases[] = {
    {"ManyParameterBytes", {"q", long_csi, "z"}, std::string("q\0z", 3), "q z"},
    {"ManyParameterBytesRubbedOut", {"q", long_csi, "\x7f", "z"}, "qz", "qz"},
    {"IntermediateBytes", {"q", "\x1b[1;2 q", "\x7f", "z"}, "qz", "qz"},
    {"EscOAlone", {"q", "\x1bO", pause, "z"}, std::string("q\0z", 3), "q z"},
    {"EscOAloneRubbedOut", {"q", "\x1bO", pause, "\x7f", "z"}, "qz", "qz"},
    {"EscEsc", {"ab", "\x1b\x1b", pause, "z"}, "z", "z"},
    {"EscEscThenASequence", {"ab", "\x1b\x1b[A", "\x7f", "z"}, "z", "z"},
    {"UnfinishedAtTheEnd", {"q", "\x1b[12;", pause, "\x7f", "z"}, "qz", "qz"},
    {"UnfinishedLinuxConsoleKey", {"q", "\x1b[[", pause, "\x7f", "z"}, "qz", "qz"},
    {"ByteThatCannotBeInASequence",
     {"q", "\x1b[1\x01", "z"},
     std::string("q\0\x01z", 4),
     "q \u263Az"},
    {"CtrlLeftIsNotLeft", {"qx", "\x1b[1;5D", "\x7f", "z"}, "qxz", "qxz"},
    {"LeftArrowsOfBothModes", {"qxy", "\x1b[D\x1bOD", "z"}, "qz", "qz"},
    {"AltKey", {"q", "\x1bx", "\x7f", "z"}, "qz", "qz"},
    {"AltBackspace", {"q", "\x1b\x7f", "\x7f", "z"}, "qz", "qz"},
    {"ManyKeysInOneRead",
     {"q", "\x1b[A\x1b[15~\x1bOP\x1b[[B\x1b[1;2A", "\x7f\x7f\x7f\x7f\x7f", "z"},
     "qz",
     "qz"},
};

void PrintTo(const Garbage& g, std::ostream* out) {
  *out << g.name;
}

struct EscapeGarbage : HostileKeys, ::testing::WithParamInterface<Garbage> {};

TEST_P(EscapeGarbage, EachSequenceIsOneKeyAndNothingHangs) {
  const Garbage& g = GetParam();
  const bool nameable = g.line.find('\0') == std::string::npos;
  if (nameable) make_bank(g.line);
  start();
  type_steps(g.steps);
  // Both, since the cursor passes the same column before the last keys are taken.
  ASSERT_TRUE(wait_row_equals(s, 3, bank_prompt + g.shown)) << screen_text(s);
  wait_prompt(3, answer_col + static_cast<int>(g.line.size()));
  send_keys(s, "\r");
  if (nameable) {
    expect_bank_opened();
  } else {
    expect_bank_missing(g.shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, EscapeGarbage, ::testing::ValuesIn(garbage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The code page 437 glyphs of codes 0 to 31 (0 shows as a blank).
const char* const control_glyphs[32] = {
    " ",      "\u263A", "\u263B", "\u2665", "\u2666", "\u2663", "\u2660", "\u2022",
    "\u25D8", "\u25CB", "\u25D9", "\u2642", "\u2640", "\u266A", "\u266B", "\u263C",
    "\u25BA", "\u25C4", "\u2195", "\u203C", "\u00B6", "\u00A7", "\u25AC", "\u21A8",
    "\u2191", "\u2193", "\u2192", "\u2190", "\u221F", "\u2194", "\u25B2", "\u25BC",
};

// What a control code typed between two letters at the bank prompt does.
enum class CodeOutcome {
  ends_the_run,       // the terminal's own break keys: a signal, exit status 130
  enters_the_answer,  // "a" is the bank, and "b" waits at the next prompt
  rubs_out,           // the "a" goes; "b" is then the bank
  stop_is_dropped,    // Ctrl+Z: a stop the kernel drops here (no shell to resume it)
  is_a_character,     // one more character of the line, shown as its glyph
  names_no_file,      // a character of the line, but no file name holds it
};

struct ControlCodeCase {
  const char* name;
  int code;
  CodeOutcome outcome;
};

void PrintTo(const ControlCodeCase& c, std::ostream* out) {
  *out << c.name;
}

const ControlCodeCase control_code_cases[] = {
    {"NulNamesNoFile", 0x00, CodeOutcome::names_no_file},
    {"Code0x01IsACharacter", 0x01, CodeOutcome::is_a_character},
    {"Code0x02IsACharacter", 0x02, CodeOutcome::is_a_character},
    {"CtrlCEndsTheRun", 0x03, CodeOutcome::ends_the_run},
    {"Code0x04IsACharacter", 0x04, CodeOutcome::is_a_character},
    {"Code0x05IsACharacter", 0x05, CodeOutcome::is_a_character},
    {"Code0x06IsACharacter", 0x06, CodeOutcome::is_a_character},
    {"Code0x07IsACharacter", 0x07, CodeOutcome::is_a_character},
    {"CtrlHRubsOut", 0x08, CodeOutcome::rubs_out},
    {"TabIsACharacter", 0x09, CodeOutcome::is_a_character},
    {"LineFeedEntersTheAnswer", 0x0A, CodeOutcome::enters_the_answer},
    {"Code0x0BIsACharacter", 0x0B, CodeOutcome::is_a_character},
    {"Code0x0CIsACharacter", 0x0C, CodeOutcome::is_a_character},
    {"EnterEntersTheAnswer", 0x0D, CodeOutcome::enters_the_answer},
    {"Code0x0EIsACharacter", 0x0E, CodeOutcome::is_a_character},
    {"Code0x0FIsACharacter", 0x0F, CodeOutcome::is_a_character},
    {"Code0x10IsACharacter", 0x10, CodeOutcome::is_a_character},
    {"Code0x11IsACharacter", 0x11, CodeOutcome::is_a_character},
    {"Code0x12IsACharacter", 0x12, CodeOutcome::is_a_character},
    {"Code0x13IsACharacter", 0x13, CodeOutcome::is_a_character},
    {"Code0x14IsACharacter", 0x14, CodeOutcome::is_a_character},
    {"Code0x15IsACharacter", 0x15, CodeOutcome::is_a_character},
    {"Code0x16IsACharacter", 0x16, CodeOutcome::is_a_character},
    {"Code0x17IsACharacter", 0x17, CodeOutcome::is_a_character},
    {"Code0x18IsACharacter", 0x18, CodeOutcome::is_a_character},
    {"Code0x19IsACharacter", 0x19, CodeOutcome::is_a_character},
    {"CtrlZStopIsDropped", 0x1A, CodeOutcome::stop_is_dropped},
    {"EscRubsOut", 0x1B, CodeOutcome::rubs_out},
    {"CtrlBackslashEndsTheRun", 0x1C, CodeOutcome::ends_the_run},
    {"Code0x1DIsACharacter", 0x1D, CodeOutcome::is_a_character},
    {"Code0x1EIsACharacter", 0x1E, CodeOutcome::is_a_character},
    {"Code0x1FIsACharacter", 0x1F, CodeOutcome::is_a_character},
    {"DelRubsOut", 0x7F, CodeOutcome::rubs_out},
};

struct ControlCode : HostileKeys, ::testing::WithParamInterface<ControlCodeCase> {};

// "a", the code, then "b".
TEST_P(ControlCode, TypedBetweenTwoLetters) {
  const ControlCodeCase& c = GetParam();
  const std::string key(1, static_cast<char>(c.code));
  switch (c.outcome) {
    case CodeOutcome::ends_the_run:
      start();
      send_keys(s, "a");
      wait_prompt(3, answer_col + 1);
      send_keys(s, key);
      EXPECT_EQ(wait_exit(s).exit_status, 130);
      EXPECT_EQ(row_text(s, 3), std::string(bank_prompt) + "a");
      return;
    case CodeOutcome::enters_the_answer:
      make_bank("a");
      start();
      send_keys(s, "a" + key + "b");
      ASSERT_TRUE(wait_row_equals(s, 5, std::string(questions_prompt) + "b")) << screen_text(s);
      EXPECT_EQ(row_text(s, 3), std::string(bank_prompt) + "a");
      send_keys(s, "\x03");
      EXPECT_EQ(wait_exit(s).exit_status, 130);
      return;
    case CodeOutcome::rubs_out:
      make_bank("b");
      start();
      send_keys(s, "a");
      wait_prompt(3, answer_col + 1);
      send_keys(s, key);
      wait_prompt(3, answer_col);
      send_keys(s, "b\r");
      expect_bank_opened();
      EXPECT_EQ(row_text(s, 3), std::string(bank_prompt) + "b");
      return;
    case CodeOutcome::stop_is_dropped:
      // Typing goes on.
      make_bank("ab");
      start();
      send_keys(s, "a");
      wait_prompt(3, answer_col + 1);
      send_keys(s, key);
      pause_keys(s);
      send_keys(s, "b\r");
      expect_bank_opened();
      return;
    case CodeOutcome::is_a_character:
    case CodeOutcome::names_no_file:
      break;
  }
  const std::string line = "a" + key + "b";
  if (c.outcome == CodeOutcome::is_a_character) make_bank(line);
  start();
  send_keys(s, line);
  wait_prompt(3, answer_col + 3);
  EXPECT_EQ(cell_at(s, 3, answer_col + 1).glyph, control_glyphs[c.code]);
  EXPECT_EQ(row_text(s, 4), "") << "the code moved the cursor";
  EXPECT_EQ(s.bells, 0);
  send_keys(s, "\r");
  if (c.outcome == CodeOutcome::names_no_file) {
    expect_bank_missing("a b");
  } else {
    expect_bank_opened();
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, ControlCode, ::testing::ValuesIn(control_code_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileKeys, ThousandBytePasteKeepsTheFirst255) {
  std::string paste;
  for (int i = 0; i < 1000; ++i) paste += static_cast<char>('a' + i % 26);
  // Backspace then takes the 255th character and "#" stands in its place.
  const std::string line = paste.substr(0, 254) + "#";
  make_bank(line);
  start();
  send_keys(s, paste);
  // 54 characters on row 3, 80 on rows 4 and 5, the last 41 on row 6.
  wait_prompt(6, 42);
  EXPECT_EQ(row_text(s, 3), bank_prompt + paste.substr(0, 54));
  EXPECT_EQ(row_text(s, 4), paste.substr(54, 80));
  EXPECT_EQ(row_text(s, 5), paste.substr(134, 80));
  EXPECT_EQ(row_text(s, 6), paste.substr(214, 41));
  EXPECT_EQ(row_text(s, 7), "");
  EXPECT_EQ(s.bells, 0);
  send_keys(s, "\x7f#");
  ASSERT_TRUE(wait_row_equals(s, 6, line.substr(214))) << screen_text(s);
  wait_prompt(6, 42);
  send_keys(s, "\r");
  expect_bank_opened();
}

struct NotUtf8 {
  const char* name;
  std::string bytes;
  std::string shown;  // one code page 437 glyph per byte
};

const NotUtf8 not_utf8_cases[] = {
    {"LoneLeadByte", "\xC3", "\u251C"},
    {"CutThreeByteForm", "\xE2\x82", "\u0393\u00E9"},
    {"NeverInUtf8", "\xFF\xFE", "\u00A0\u25A0"},
    {"Surrogate", "\xED\xA0\x80", "\u03C6\u00E1\u00C7"},
    {"OverlongSlash", "\xC0\xAF", "\u2514\u00BB"},
    {"ValidUtf8IsTwoCharacters", "\xC3\xA9", "\u251C\u2310"},
};

void PrintTo(const NotUtf8& n, std::ostream* out) {
  *out << n.name;
}

struct NotUtf8Bytes : HostileKeys, ::testing::WithParamInterface<NotUtf8> {};

TEST_P(NotUtf8Bytes, EveryByteIsOneCharacter) {
  const NotUtf8& n = GetParam();
  const std::string line = "x" + n.bytes + "y";
  make_bank(line);
  start();
  send_keys(s, line);
  wait_prompt(3, answer_col + static_cast<int>(line.size()));
  EXPECT_EQ(row_text(s, 3), bank_prompt + ("x" + n.shown + "y"));
  send_keys(s, "\r");
  expect_bank_opened();
}

INSTANTIATE_TEST_SUITE_P(Bytes, NotUtf8Bytes, ::testing::ValuesIn(not_utf8_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys typed while the window is too small to show them are kept, and the whole screen
// comes back when it grows again.
TEST_F(HostileKeys, ResizeWhileThePromptWaits) {
  make_bank("abxyz");
  start();
  send_keys(s, "ab");
  wait_prompt(3, answer_col + 2);
  struct Window {
    int rows, cols;
    std::string row1;
    const char* row3;  // nullptr: the window has no row 3
  };
  const Window windows[] = {
      {10, 20, banner_row, "Test Questions file"},
      {2, 80, banner_row, nullptr},
      {25, 10, banner_row.substr(0, 10), "Test Quest"},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(std::to_string(w.rows) + " x " + std::to_string(w.cols));
    resize_terminal(s, w.rows, w.cols);
    feed_terminal(s, "\x1b[0m\x1b[H\x1b[2J");  // what the emulator kept is gone
    ASSERT_TRUE(wait_row_equals(s, 1, w.row1)) << screen_text(s);
    if (w.row3 != nullptr) {
      EXPECT_EQ(row_text(s, 3), w.row3);
    }
    // The cursor stands as near its place as the window allows.
    const PtyCursor c = cursor_of(s);
    EXPECT_EQ(c.row, std::min(3, w.rows));
    EXPECT_EQ(c.col, std::min(answer_col + 2, w.cols));
  }
  send_keys(s, "xyz");
  pause_keys(s);
  resize_terminal(s, 25, 80);
  feed_terminal(s, "\x1b[0m\x1b[H\x1b[2J");
  ASSERT_TRUE(wait_row_equals(s, 3, std::string(bank_prompt) + "abxyz")) << screen_text(s);
  EXPECT_EQ(row_text(s, 1), banner_row);
  wait_prompt(3, answer_col + 5);
  send_keys(s, "\r");
  expect_bank_opened();
}

}  // namespace
}  // namespace vornex
