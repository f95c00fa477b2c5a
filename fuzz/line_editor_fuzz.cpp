// Key bytes from a terminal, decoded and given to the line editor: arbitrary bytes through
// a pipe into prompt_line on a small screen, so echo wraps and scrolls. Whatever comes,
// no answer holds more than 255 characters and the cursor stays on the screen. The input
// ends as a terminal that goes away: the break request ends the program at the next key.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/terminal/keyboard.h"
#include "services/console.h"
#include "services/line_editor.h"
#include "services/program_end.h"

namespace vornex {
namespace {

// Small enough for one write into an empty pipe.
constexpr std::size_t largest_input = 60000;

void check_cursor() {
  const Frame& f = screen().frame;
  if (f.cursor_row < 1 || f.cursor_row > f.rows || f.cursor_col < 1 || f.cursor_col > f.cols)
    std::abort();
}

// The decoder alone: every byte ends up in some key once no more can come, and a key
// always takes at least one byte.
void check_decoder(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.from_terminal = true;
  decoder.feed(bytes.data(), bytes.size());
  Key key;
  std::size_t keys = 0;
  while (decoder.take(key, false)) ++keys;
  while (decoder.take(key, true)) ++keys;
  if (!decoder.bytes.empty() || keys > bytes.size()) std::abort();
}

}  // namespace
}  // namespace vornex

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vornex::close_fuzz_display();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vornex;
  if (size < 1) return 0;
  // The first byte picks a screen of 1 to 4 rows and 1 to 16 columns: echo wraps and
  // scrolls on any of them, and Backspace meets the top-left corner.
  const int rows = 1 + (data[0] & 3);
  const int cols = 1 + ((data[0] >> 2) & 15);
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (bytes.size() > largest_input) bytes = bytes.substr(0, largest_input);
  check_decoder(bytes);

  int fds[2];
  if (pipe(fds) != 0) std::abort();
  if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  close(fds[1]);

  reset_fuzz_errors();
  open_console(rows, cols);
  open_keyboard(fds[0], true);
  try {
    for (;;) {
      const std::string line = prompt_line("? ");
      if (line.size() > 255) std::abort();
      check_cursor();
    }
  } catch (const ProgramEnded& e) {
    if (e.status != break_exit_status) std::abort();
  } catch (const RaisedError&) {
    std::abort();  // typing never raises an error
  }
  check_cursor();
  open_keyboard(-1, true);
  close(fds[0]);
  return 0;
}
