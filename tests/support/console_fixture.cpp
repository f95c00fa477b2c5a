#include "support/console_fixture.h"

#include <unistd.h>

#include <stdexcept>

#include "platform/terminal/keyboard.h"
#include "services/console.h"
#include "services/errors.h"
#include "support/test_deadline.h"

namespace vornex {

namespace {
int key_pipe = -1;
}

void open_test_console(int rows, int cols) {
  arm_test_deadline();  // the prompts and key waits of the test may block
  reset_error_state();
  break_requested = 0;
  open_console(rows, cols);
}

void type_keys(std::string_view bytes) {
  arm_test_deadline();
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  // Small enough for the pipe's buffer, so one write and a close need no reader yet.
  if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("write to key pipe");
  close(fds[1]);
  if (key_pipe >= 0) close(key_pipe);
  key_pipe = fds[0];
  open_keyboard(key_pipe, false);
}

std::string screen_row(int row) {
  const Frame& f = screen().frame;
  std::string text;
  for (int col = 1; col <= f.cols; ++col) text.push_back(static_cast<char>(f.at(row, col).code));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Cursor cursor() {
  const Screen& s = screen();
  return {s.frame.cursor_row, s.frame.cursor_col, s.wrap_pending};
}

void PrintTo(const Cursor& c, std::ostream* os) {
  *os << "(" << c.row << "," << c.col << (c.wrap_pending ? ",pending)" : ")");
}

}  // namespace vornex
