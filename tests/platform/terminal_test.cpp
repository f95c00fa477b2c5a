#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/frame_render.h"
#include "platform/glyphs.h"
#include "platform/keyboard.h"
#include "support/pty_session.h"

namespace vornex {
namespace {

char32_t code_point_of(std::string_view utf8) {
  const auto b = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<uint8_t>(utf8[i]));
  };
  if (utf8.size() == 1) return b(0);
  if (utf8.size() == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
}

TEST(GlyphTest, SpotChecks) {
  const std::pair<int, char32_t> cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x07, U'\u2022'},
      {0x0A, U'\u25D9'}, {0x0D, U'\u266A'}, {0x10, U'\u25BA'}, {0x11, U'\u25C4'}, {0x1B, U'\u2190'},
      {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xF9, U'\u2219'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [code, expected] : cases) {
    EXPECT_EQ(code_point_of(glyph_of(static_cast<unsigned char>(code))), expected) << code;
  }
}

TEST(GlyphTest, EveryCodeIsOneGlyphOfWidthOne) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<std::string_view> distinct;
  for (int code = 0; code < 256; ++code) {
    const std::string_view glyph = glyph_of(static_cast<unsigned char>(code));
    std::mbstate_t state{};
    wchar_t wc = 0;
    const std::size_t used = std::mbrtowc(&wc, glyph.data(), glyph.size(), &state);
    EXPECT_EQ(used, glyph.size()) << "code " << code << " is not one UTF-8 character";
    EXPECT_EQ(wcwidth(wc), 1) << "code " << code;
    EXPECT_GE(static_cast<uint32_t>(wc), 0x20u) << "code " << code << " would act on the terminal";
    EXPECT_NE(static_cast<uint32_t>(wc), 0x7Fu) << "code " << code;
    distinct.insert(glyph);
  }
  EXPECT_EQ(distinct.size(), 255u);  // only 0 and 32 share the blank
  std::setlocale(LC_CTYPE, "C");
}

Frame frame_of(int rows, int cols, const std::vector<std::string>& lines = {}) {
  Frame f;
  f.rows = rows;
  f.cols = cols;
  f.cells.assign(static_cast<std::size_t>(rows * cols), Cell{});
  for (std::size_t r = 0; r < lines.size(); ++r) {
    for (std::size_t c = 0; c < lines[r].size(); ++c) {
      f.at(static_cast<int>(r + 1), static_cast<int>(c + 1)).code =
          static_cast<uint8_t>(lines[r][c]);
    }
  }
  return f;
}

TEST(FrameTextTest, Cases) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // of a 4 x 6 frame
    std::string text;
  };
  const Case cases[] = {
      {"all blank", {}, ""},
      {"trailing blanks go", {"ab   "}, "ab\n"},
      {"inner empty rows stay, trailing ones go", {"a", "", "  b", ""}, "a\n\n  b\n"},
      {"a full last row", {"", "", "", "abcdef"}, "\n\n\nabcdef\n"},
      {"code 0 is a blank", {std::string("a\0b\0\0", 5)}, "a b\n"},
      {"leading blanks stay", {"   x"}, "   x\n"},
      {"code page 437", {"\x01\x10\x7f\xb0\xe1\xff"}, "\u263A\u25BA\u2302\u2591\u00DF\u00A0\n"},
      {"controls are glyphs", {"\r\n\t"}, "\u266A\u25D9\u25CB\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame_text(frame_of(4, 6, c.lines)), c.text) << c.name;
  }
}

// libvterm standing in for the user's terminal.
struct Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  bool cursor_visible = true;
  bool alternate_screen = false;
  int lines_scrolled_off = 0;

  static int on_prop(VTermProp prop, VTermValue* value, void* user) {
    auto* e = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) e->cursor_visible = value->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) e->alternate_screen = e->alternate_screen || value->boolean;
    return 1;
  }
  static int on_pushline(int, const VTermScreenCell*, void* user) {
    ++static_cast<Emulator*>(user)->lines_scrolled_off;
    return 1;
  }

  Emulator(int rows, int cols) {
    vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr,     on_prop,
                                                   nullptr, nullptr, on_pushline, nullptr};
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
};

// Every cell shows the frame's glyph in light grey on black; the cursor is placed and
// shown or hidden as the frame says. The emulator may be larger than the frame.
void expect_shows(const Emulator& e, const Frame& f, const std::string& context) {
  int wrong = 0;
  for (int r = 1; r <= f.rows && wrong < 5; ++r) {
    for (int c = 1; c <= f.cols && wrong < 5; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(e.screen, VTermPos{r - 1, c - 1}, &cell);
      const char32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      const uint8_t code = f.at(r, c).code;
      const bool right = shown == code_point_of(glyph_of(code)) && cell.width == 1 &&
                         VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == 7 &&
                         VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 0;
      if (!right) {
        ++wrong;
        ADD_FAILURE() << context << ": cell " << r << "," << c << " code " << int{code}
                      << " shows U+" << std::hex << uint32_t{shown} << std::dec;
      }
    }
  }
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(e.vt), &pos);
  EXPECT_EQ(pos.row + 1, f.cursor_row) << context;
  EXPECT_EQ(pos.col + 1, f.cursor_col) << context;
  EXPECT_EQ(e.cursor_visible, f.cursor_visible) << context;
  EXPECT_EQ(e.lines_scrolled_off, 0) << context;
  EXPECT_FALSE(e.alternate_screen) << context;
}

// Only cursor moves, colours, cursor visibility and (with the default colours) a clear;
// every other byte belongs to a glyph.
void expect_plain_codes(std::string_view out, const std::string& context) {
  bool grey_on_black = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<uint8_t>(out[i]);
    if (b != 0x1B) {
      ASSERT_TRUE(b >= 0x20 && b != 0x7F) << context << ": control byte " << int{b} << " at " << i;
      continue;
    }
    ASSERT_LT(i + 1, out.size());
    ASSERT_EQ(out[i + 1], '[') << context;
    std::size_t end = i + 2;
    while (end < out.size() && static_cast<uint8_t>(out[end]) < 0x40) ++end;
    ASSERT_LT(end, out.size()) << context;
    const std::string params(out.substr(i + 2, end - i - 2));
    switch (out[end]) {
      case 'H':
        break;
      case 'm':
        ASSERT_TRUE(params == "37;40" || params == "0") << context << ": SGR " << params;
        grey_on_black = params == "37;40";
        break;
      case 'h':
      case 'l':
        ASSERT_EQ(params, "?25") << context;
        break;
      case 'J':
        ASSERT_EQ(params, "2") << context;
        ASSERT_FALSE(grey_on_black) << context << ": erase while 37;40 is set";
        break;
      default:
        FAIL() << context << ": unexpected sequence " << params << out[end];
    }
    i = end;
  }
}

Frame random_frame(std::mt19937& rng, int rows, int cols) {
  Frame f = frame_of(rows, cols);
  for (Cell& cell : f.cells) cell.code = static_cast<uint8_t>(rng() % 256);
  f.cursor_row = 1 + static_cast<int>(rng() % static_cast<unsigned>(rows));
  f.cursor_col = 1 + static_cast<int>(rng() % static_cast<unsigned>(cols));
  f.cursor_visible = rng() % 2 == 0;
  return f;
}

// A few cells changed (sometimes none, sometimes runs along a row), or a new frame.
Frame changed_frame(std::mt19937& rng, const Frame& before) {
  if (rng() % 5 == 0) return random_frame(rng, before.rows, before.cols);
  Frame f = before;
  const std::size_t size = f.cells.size();
  const unsigned changes = rng() % 12;
  for (unsigned i = 0; i < changes; ++i) {
    const std::size_t start = rng() % size;
    const std::size_t run = 1 + rng() % 6;
    for (std::size_t k = start; k < std::min(size, start + run); ++k) {
      f.cells[k].code = static_cast<uint8_t>(rng() % 256);
    }
  }
  f.cursor_row = 1 + static_cast<int>(rng() % static_cast<unsigned>(f.rows));
  f.cursor_col = 1 + static_cast<int>(rng() % static_cast<unsigned>(f.cols));
  f.cursor_visible = rng() % 2 == 0;
  return f;
}

TEST(FrameDifferenceTest, RandomFramesShowRightInAnEmulator) {
  std::mt19937 rng(20240611);
  for (const auto& [rows, cols] : {std::pair{25, 80}, {8, 35}, {1, 1}, {3, 7}, {2, 80}}) {
    Emulator e(rows, cols);
    // What the terminal showed before: the first frame must cover all of it.
    e.feed("\x1b[31;44mleft over text\r\n\x1b[7mmore");
    Frame shown = random_frame(rng, rows, cols);
    std::string out = frame_difference(nullptr, shown);
    const std::string size = std::to_string(rows) + "x" + std::to_string(cols);
    expect_plain_codes(out, size + " first");
    e.feed(out);
    expect_shows(e, shown, size + " first");
    for (int step = 1; step <= 40; ++step) {
      const Frame next = changed_frame(rng, shown);
      out = frame_difference(&shown, next);
      const std::string context = size + " step " + std::to_string(step);
      expect_plain_codes(out, context);
      e.feed(out);
      expect_shows(e, next, context);
      shown = next;
      if (HasFailure()) return;
    }
  }
}

TEST(FrameDifferenceTest, OnlyChangedCellsAreWritten) {
  Frame a = frame_of(25, 80, {"Vornex", "", "Question Bank? "});
  a.cursor_row = 3;
  a.cursor_col = 16;
  a.cursor_visible = true;
  const std::string first = frame_difference(nullptr, a);
  EXPECT_GT(first.size(), 2000u);  // every cell

  const std::string same = frame_difference(&a, a);
  EXPECT_EQ(same.find("37;40"), std::string::npos) << "no cell needs writing";
  EXPECT_LT(same.size(), 20u);

  Frame b = a;
  b.at(3, 16).code = 'x';
  b.cursor_col = 17;
  const std::string one = frame_difference(&a, b);
  EXPECT_NE(one.find('x'), std::string::npos);
  EXPECT_LT(one.size(), 50u);

  Emulator e(25, 80);
  e.feed(first);
  e.feed(same);
  e.feed(one);
  expect_shows(e, b, "one cell");
}

TEST(FrameDifferenceTest, AnotherSizeBeforeRepaintsEverything) {
  std::mt19937 rng(7);
  const Frame small = random_frame(rng, 5, 10);
  const Frame now = random_frame(rng, 8, 20);
  Emulator e(8, 20);
  e.feed(frame_difference(nullptr, random_frame(rng, 8, 20)));
  e.feed(frame_difference(&small, now));
  expect_shows(e, now, "after a size change");
}

// The display functions run in a child on a pseudo-terminal; the parent is the user's
// terminal, with an emulator.
struct PtyChild {
  pid_t pid = -1;
  int master = -1;
  std::string output;
  int status = 0;

  void start(int rows, int cols, const std::function<int()>& body) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(body());
  }
  // Takes output until `holds` is true, the child has closed the terminal, or 5 s passed.
  bool pump_until(const std::function<bool()>& holds) {
    for (int waited = 0; waited < 5000 && !holds();) {
      pollfd in{master, POLLIN, 0};
      if (poll(&in, 1, 10) <= 0) {
        waited += 10;
        continue;
      }
      char buffer[4096];
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) return holds();
      output.append(buffer, static_cast<std::size_t>(got));
    }
    return holds();
  }
  // Takes all output and the exit status; a child that hangs is killed.
  void finish() {
    pump_until([] { return false; });
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    pid = -1;
    close(master);
    master = -1;
  }
  ~PtyChild() {
    if (pid > 0) finish();
  }
  int exit_code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

Frame sample_frame(int rows, int cols) {
  Frame f = frame_of(rows, cols, {"Vornex \x01 test papers", "", "Number of papers? 3"});
  f.at(rows, cols).code = '#';
  f.cursor_row = 4;
  f.cursor_col = 1;
  return f;
}

// Raw mode as the keyboard needs it: keys one by one, no echo, signals kept.
int raw_mode_faults(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  int faults = 0;
  if ((t.c_lflag & ISIG) == 0) faults |= 1;
  if ((t.c_lflag & (ICANON | ECHO | IEXTEN)) != 0) faults |= 2;
  if ((t.c_iflag & (ICRNL | IXON)) != 0 || (t.c_oflag & OPOST) != 0) faults |= 4;
  if (t.c_cc[VMIN] != 0 || t.c_cc[VTIME] != 0) faults |= 8;  // reads never wait
  return faults;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

TEST(LiveDisplayTest, DrawsOnTheMainScreenAndGivesTheTerminalBack) {
  struct Case {
    int rows, cols;  // of the pseudo-terminal; 0 when it does not say
    int model_rows, model_cols;
  };
  for (const Case c : {Case{12, 50, 12, 50}, Case{0, 0, 25, 80}}) {
    PtyChild child;
    child.start(c.rows, c.cols, [&] {
      termios before{};
      tcgetattr(STDIN_FILENO, &before);
      const ScreenSize size = open_display();
      if (!display_is_live()) return 10;
      if (size.rows != c.model_rows || size.cols != c.model_cols) return 11;
      if (raw_mode_faults(STDIN_FILENO) != 0) return 20 + raw_mode_faults(STDIN_FILENO);
      Frame f = sample_frame(size.rows, size.cols);
      sync_display(f);
      f.at(3, 20).code = '7';
      f.at(size.rows, size.cols).code = ' ';
      f.cursor_col = 2;
      close_display(f);
      termios after{};
      tcgetattr(STDIN_FILENO, &after);
      return same_modes(before, after) ? 0 : 12;
    });
    child.finish();
    ASSERT_EQ(child.exit_code(), 0) << c.rows << "x" << c.cols;

    Emulator e(c.model_rows, c.model_cols);
    e.feed(child.output);
    Frame expected = sample_frame(c.model_rows, c.model_cols);
    expected.at(3, 20).code = '7';
    expected.at(c.model_rows, c.model_cols).code = ' ';
    // Given back shown, below the lowest row written.
    expected.cursor_row = 4;
    expected.cursor_col = 1;
    expected.cursor_visible = true;
    expect_shows(e, expected, "at the end");
    const std::string& out = child.output;
    EXPECT_LT(out.rfind("\x1b[37;40m"), out.rfind("\x1b[0m")) << "the shell keeps grey on black";
    EXPECT_FALSE(sets_cursor_shape(out)) << "the cursor shape was never changed";
  }
}

TEST(LiveDisplayTest, ResizedTerminalGetsWhatFits) {
  PtyChild child;
  child.start(25, 80, [] {
    const ScreenSize size = open_display();
    Frame f = frame_of(size.rows, size.cols);
    for (Cell& cell : f.cells) cell.code = 'A';
    sync_display(f);
    winsize smaller{};
    smaller.ws_row = 10;
    smaller.ws_col = 40;
    ioctl(STDOUT_FILENO, TIOCSWINSZ, &smaller);  // SIGWINCH
    for (Cell& cell : f.cells) cell.code = 'B';
    f.cursor_row = 20;
    f.cursor_col = 70;
    sync_display(f);
    for (int r = 5; r <= f.rows; ++r) {
      for (int c = 1; c <= f.cols; ++c) f.at(r, c).code = ' ';
    }
    close_display(f);
    return 0;
  });
  child.finish();
  ASSERT_EQ(child.exit_code(), 0);
  Emulator e(25, 80);
  e.feed(child.output);
  Frame expected = frame_of(10, 40);
  for (int r = 1; r <= 4; ++r) {
    for (int c = 1; c <= 40; ++c) expected.at(r, c).code = 'B';
  }
  expected.cursor_row = 5;
  expected.cursor_col = 1;
  expected.cursor_visible = true;
  expect_shows(e, expected, "resized");
  VTermScreenCell cell{};
  vterm_screen_get_cell(e.screen, VTermPos{10, 0}, &cell);
  EXPECT_EQ(cell.chars[0], 0u) << "nothing drawn below the new size";
  vterm_screen_get_cell(e.screen, VTermPos{0, 40}, &cell);
  EXPECT_EQ(cell.chars[0], 0u) << "nothing drawn right of the new size";
}

// The program a user stops with Ctrl+Z: its process group is in the foreground and has a
// parent in the session (a shell), so the stop is not refused as for an orphaned group.
int run_under_shell(const std::function<int()>& program) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    while (tcgetpgrp(STDIN_FILENO) != getpgrp()) usleep(1000);
    _exit(program());
  }
  setpgid(pid, pid);
  tcsetpgrp(STDIN_FILENO, pid);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WUNTRACED) != pid) return 98;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (!WIFSTOPPED(status)) return 99;
    const std::string stopped = "<stopped " + std::to_string(pid) + ">";
    if (write(STDOUT_FILENO, stopped.data(), stopped.size()) < 0) return 97;
  }
}

TEST(LiveDisplayTest, CtrlZStopsWithTheTerminalGivenBackAndResumeRepaints) {
  PtyChild child;
  child.start(25, 80, [] {
    return run_under_shell([] {
      const ScreenSize size = open_display();
      open_keyboard(STDIN_FILENO, true);
      Frame f = sample_frame(size.rows, size.cols);
      f.cursor_visible = true;
      sync_display(f);
      for (;;) {
        Key key;
        const KeyWait got = wait_key(key);
        if (got == KeyWait::interrupted) {
          sync_display(f);
        } else if (got == KeyWait::input_ended || key.code == 'q') {
          break;
        }
      }
      const int faults = raw_mode_faults(STDIN_FILENO);
      f.at(size.rows, size.cols).code = ' ';
      close_display(f);
      return faults;
    });
  });
  ASSERT_TRUE(child.pump_until([&] { return child.output.find("?25h") != std::string::npos; }));

  ASSERT_EQ(write(child.master, "\x1a", 1), 1);  // Ctrl+Z
  ASSERT_TRUE(
      child.pump_until([&] { return child.output.find("<stopped ") != std::string::npos; }));
  const std::size_t marker = child.output.find("<stopped ");
  ASSERT_TRUE(
      child.pump_until([&] { return child.output.find('>', marker) != std::string::npos; }));
  const pid_t program = std::atoi(child.output.c_str() + marker + 9);
  termios stopped{};
  tcgetattr(child.master, &stopped);
  EXPECT_NE(stopped.c_lflag & ICANON, 0u) << "the shell gets its line mode back";
  EXPECT_NE(stopped.c_lflag & ECHO, 0u);
  EXPECT_EQ(child.output.substr(marker - 10, 10), "\x1b[0m\x1b[?25h") << "colours and cursor";

  const std::size_t stop_end = child.output.size();
  kill(program, SIGCONT);
  ASSERT_TRUE(child.pump_until([&] {
    return child.output.find("\x1b[2J", stop_end) != std::string::npos;
  })) << "a full repaint after the resume";
  ASSERT_EQ(write(child.master, "q", 1), 1);
  child.finish();
  EXPECT_EQ(child.exit_code(), 0) << "raw mode after the resume";
  Emulator e(25, 80);
  e.feed(child.output);
  Frame expected = sample_frame(25, 80);
  expected.at(25, 80).code = ' ';
  expected.cursor_row = 4;
  expected.cursor_col = 1;
  expected.cursor_visible = true;
  expect_shows(e, expected, "after the resume");
}

// Batch mode: standard output a pipe. Nothing is written until the end, then the text.
TEST(BatchDisplayTest, SizeFromTheEnvironmentAndTextAtTheEnd) {
  struct Case {
    const char* lines;
    const char* columns;
    int rows, cols;
  };
  const Case cases[] = {
      {"10", "40", 10, 40}, {nullptr, nullptr, 25, 80}, {"10", nullptr, 25, 80},
      {"0", "40", 25, 80},  {"10x", "40", 25, 80},      {"-10", "40", 25, 80},
  };
  for (const Case& c : cases) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      const int null_input = open("/dev/null", O_RDONLY);
      dup2(null_input, STDIN_FILENO);
      c.lines ? setenv("LINES", c.lines, 1) : unsetenv("LINES");
      c.columns ? setenv("COLUMNS", c.columns, 1) : unsetenv("COLUMNS");
      const ScreenSize size = open_display();
      if (display_is_live()) _exit(10);
      Frame f = frame_of(size.rows, size.cols, {"Vornex", "", "\x01 x "});
      f.at(size.rows, size.cols).code = '#';
      refresh_display(f);
      sync_display(f);
      ring_bell();
      close_display(f);
      _exit(0);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, got);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string last_row = std::string(static_cast<std::size_t>(c.cols - 1), ' ') + "#\n";
    const std::string expected =
        "Vornex\n\n\u263A x\n" + std::string(static_cast<std::size_t>(c.rows - 4), '\n') + last_row;
    EXPECT_EQ(text, expected) << (c.lines ? c.lines : "-") << " " << (c.columns ? c.columns : "-");
  }
}

}  // namespace
}  // namespace vornex
