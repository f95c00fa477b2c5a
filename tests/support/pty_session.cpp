#include "support/pty_session.h"

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace vornex {

namespace {

void append_utf8(std::string& to, uint32_t c) {
  if (c < 0x80) {
    to += static_cast<char>(c);
  } else if (c < 0x800) {
    to += static_cast<char>(0xC0 | (c >> 6));
    to += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    to += static_cast<char>(0xE0 | (c >> 12));
    to += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    to += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    to += static_cast<char>(0xF0 | (c >> 18));
    to += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    to += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    to += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int palette_index(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1;
}

VTermScreenCell raw_cell(const PtySession& s, int row, int col) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(s.screen, VTermPos{row - 1, col - 1}, &cell);
  return cell;
}

std::string glyph_of(const VTermScreenCell& cell) {
  if (cell.chars[0] == 0) return " ";
  std::string text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    append_utf8(text, cell.chars[i]);
  }
  return text;
}

int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
  auto& s = *static_cast<PtySession*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) {
    s.cursor_visible = value->boolean != 0;
    s.cursor_visibility_changes.push_back(s.cursor_visible);
  } else if (prop == VTERM_PROP_ALTSCREEN && value->boolean) {
    s.alternate_screen_used = true;
  }
  return 1;
}

int on_bell(void* user) {
  ++static_cast<PtySession*>(user)->bells;
  return 1;
}

const VTermScreenCallbacks screen_callbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = on_settermprop,
    .bell = on_bell,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

// The emulator's answers to the program's queries (cursor position reports and the like)
// go back to the program as typed input. This runs inside vterm_input_write, so it must
// not take more output: it only waits for room in the pty.
void on_emulator_output(const char* bytes, size_t length, void* user) {
  const int master = static_cast<PtySession*>(user)->master;
  while (length > 0 && master >= 0) {
    const ssize_t n = write(master, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd fd{master, POLLOUT, 0};
      if (poll(&fd, 1, 1000) <= 0) return;
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}

// Writes all of `bytes` to a descriptor that blocks.
void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}

void reap(PtySession& s, int options) {
  if (s.pid <= 0) return;
  int status = 0;
  const pid_t r = waitpid(s.pid, &status, options);
  if (r != s.pid) return;
  s.pid = -1;
  s.exit.ended = true;
  if (WIFEXITED(status)) {
    s.exit.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    s.exit.signal = WTERMSIG(status);
  }
}

}  // namespace

void start_pty_session(PtySession& s, const PtyStart& start) {
  s.rows = start.rows;
  s.cols = start.cols;
  s.vt = vterm_new(start.rows, start.cols);
  vterm_set_utf8(s.vt, 1);
  vterm_output_set_callback(s.vt, on_emulator_output, &s);
  s.screen = vterm_obtain_screen(s.vt);
  vterm_screen_enable_altscreen(s.screen, 1);
  vterm_screen_set_callbacks(s.screen, &screen_callbacks, &s);
  vterm_screen_reset(s.screen, 1);
  s.cursor_visibility_changes.clear();
  s.cursor_visible = true;
  feed_terminal(s, start.screen_before);

  std::vector<std::string> argument_texts = {start.program};
  argument_texts.insert(argument_texts.end(), start.arguments.begin(), start.arguments.end());
  // A terminal of the kind the emulator stands for, unless the test names another.
  std::vector<std::string> settings = {"TERM=xterm-256color"};
  settings.insert(settings.end(), start.environment.begin(), start.environment.end());
  std::vector<std::string> environment_texts = child_environment(settings);
  std::vector<char*> argv = pointers_to(argument_texts);
  std::vector<char*> envp = pointers_to(environment_texts);
  const std::string directory = start.directory.string();

  // forkpty in two steps, so the modes are read before the child can change them.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(start.rows);
  size.ws_col = static_cast<unsigned short>(start.cols);
  int slave = -1;
  if (openpty(&s.master, &slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  tcgetattr(slave, &s.modes_at_start);
  const pid_t test = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(s.master);
    if (login_tty(slave) != 0) _exit(125);
    end_with_the_test(test);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    reset_signals_for_program();
    if (!start.typed_before.empty()) {
      pollfd typed{STDIN_FILENO, POLLIN, 0};
      poll(&typed, 1, 5000);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(slave);
  send_all(s.master, start.typed_before);
  fcntl(s.master, F_SETFD, FD_CLOEXEC);
  fcntl(s.master, F_SETFL, fcntl(s.master, F_GETFL) | O_NONBLOCK);
  s.pid = pid;
}

PtySession::~PtySession() {
  stop_pty_session(*this);
}

void stop_pty_session(PtySession& s) {
  if (s.pid > 0) {
    kill_session(s.pid);  // the child leads its own session
    reap(s, 0);
  }
  if (s.master >= 0) close(s.master);
  s.master = -1;
  if (s.vt != nullptr) vterm_free(s.vt);
  s.vt = nullptr;
  s.screen = nullptr;
}

void feed_terminal(PtySession& s, std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(s.vt, bytes.data(), bytes.size());
}

void pump_output(PtySession& s, int wait_ms) {
  if (s.output_ended || s.master < 0) {
    reap(s, WNOHANG);
    return;
  }
  pollfd fd{s.master, POLLIN, 0};
  if (poll(&fd, 1, wait_ms) <= 0) return;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(s.master, buffer, sizeof buffer);
    if (n > 0) {
      s.output.append(buffer, static_cast<size_t>(n));
      vterm_input_write(s.vt, buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO: every holder of the slave side has closed it.
    if (n == 0 || (n < 0 && errno != EAGAIN)) s.output_ended = true;
    return;
  }
}

void send_keys(PtySession& s, std::string_view bytes) {
  while (!bytes.empty() && s.master >= 0) {
    const ssize_t n = write(s.master, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pump_output(s, 10);
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}

void pause_keys(PtySession& s, int ms) {
  const int until = monotonic_now_ms() + ms;
  for (int left = ms; left > 0; left = until - monotonic_now_ms()) {
    pump_output(s, left);
    if (s.output_ended) {
      const int rest = until - monotonic_now_ms();
      if (rest > 0) usleep(static_cast<useconds_t>(rest) * 1000);
      return;
    }
  }
}

void send_lone_escape(PtySession& s) {
  send_keys(s, "\x1b");
  pause_keys(s);
}

bool wait_until(PtySession& s, const std::function<bool()>& holds, int timeout_ms) {
  const int until = monotonic_now_ms() + timeout_ms;
  for (;;) {
    if (holds()) return true;
    if (s.output_ended || monotonic_now_ms() >= until) return false;
    pump_output(s, 10);
  }
}

bool wait_row_equals(PtySession& s, int row, std::string_view text, int timeout_ms) {
  return wait_until(
      s, [&] { return row_text(s, row) == text; }, timeout_ms);
}

bool wait_row_contains(PtySession& s, int row, std::string_view text, int timeout_ms) {
  return wait_until(
      s, [&] { return row_text(s, row).find(text) != std::string::npos; }, timeout_ms);
}

std::string row_text(const PtySession& s, int row) {
  std::string text;
  for (int col = 1; col <= s.cols; ++col) {
    const VTermScreenCell cell = raw_cell(s, row, col);
    text += glyph_of(cell);
    if (cell.width > 1) col += cell.width - 1;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string screen_text(const PtySession& s) {
  std::string text;
  for (int row = 1; row <= s.rows; ++row) {
    text += (row < 10 ? " " : "") + std::to_string(row) + "|" + row_text(s, row) + "\n";
  }
  return text;
}

PtyCell cell_at(const PtySession& s, int row, int col) {
  const VTermScreenCell cell = raw_cell(s, row, col);
  return {glyph_of(cell), palette_index(cell.fg), palette_index(cell.bg)};
}

PtyCursor cursor_of(const PtySession& s) {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(s.vt), &pos);
  return {pos.row + 1, pos.col + 1, s.cursor_visible};
}

bool pen_is_default(const PtySession& s) {
  VTermState* state = vterm_obtain_state(s.vt);
  VTermValue v{};
  for (VTermAttr attr : {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK,
                         VTERM_ATTR_REVERSE, VTERM_ATTR_STRIKE, VTERM_ATTR_FONT}) {
    vterm_state_get_penattr(state, attr, &v);
    if (v.number != 0) return false;
  }
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&v.color)) return false;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
  return VTERM_COLOR_IS_DEFAULT_BG(&v.color);
}

void resize_terminal(PtySession& s, int rows, int cols) {
  s.rows = rows;
  s.cols = cols;
  vterm_set_size(s.vt, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(s.master, TIOCSWINSZ, &size);
}

void send_signal(PtySession& s, int signal) {
  if (s.pid > 0) kill(s.pid, signal);
}

PtyExit wait_exit(PtySession& s, int timeout_ms) {
  const int until = monotonic_now_ms() + timeout_ms;
  while (!s.exit.ended && monotonic_now_ms() < until) {
    if (s.output_ended) {
      reap(s, WNOHANG);
      if (!s.exit.ended) usleep(2000);
    } else {
      pump_output(s, 10);
    }
  }
  return s.exit;
}

termios terminal_modes(const PtySession& s) {
  termios modes{};
  tcgetattr(s.master, &modes);
  return modes;
}

bool sets_cursor_shape(std::string_view output) {
  for (size_t at = output.find("\x1b["); at != std::string_view::npos;
       at = output.find("\x1b[", at + 1)) {
    size_t i = at + 2;
    while (i < output.size() && output[i] >= '0' && output[i] <= '9') ++i;
    if (output.substr(i, 2) == " q") return true;
  }
  return false;
}

void expect_terminal_given_back(const PtySession& s) {
  const termios now = terminal_modes(s);
  const termios& before = s.modes_at_start;
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
  EXPECT_EQ(now.c_cflag, before.c_cflag);
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(std::memcmp(now.c_cc, before.c_cc, sizeof now.c_cc), 0) << "control characters";
  EXPECT_TRUE(s.cursor_visible);
  EXPECT_TRUE(pen_is_default(s));
  EXPECT_FALSE(s.alternate_screen_used);
}

}  // namespace vornex
