#include "platform/terminal/terminal.h"

#include <io.h>
#include <windows.h>

#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/process/signal_flags.h"
#include "platform/process/signals.h"
#include "platform/process/standard_handles.h"
#include "platform/terminal/terminal_modes.h"

namespace vornex {

// The display on Windows, until the live console: the screen is drawn nowhere while the
// program runs, and standard output gets the final screen as text at the end, whatever
// standard output is, a console too. Keys are read from standard input as a stream
// (platform/terminal/win32/keyboard.cpp), so a run at a console goes as a batch run whose
// answers are typed as lines.

namespace {

// Screen sizes taken from the environment beyond this are not believed.
constexpr long largest_size = 9999;

struct Display {
  bool text_refused = false;  // standard output would not take the final screen
  bool closed = false;
};

Display the_display;

// Writes all of `text` to standard output; output refused (a full disk, a pipe whose
// reader is gone, a closed handle) sets `refused`.
void send_to_output(std::string_view text, bool& refused) {
  while (!text.empty() && !refused) {
    const unsigned chunk = text.size() > INT_MAX ? INT_MAX : static_cast<unsigned>(text.size());
    const int n = ::_write(standard_output, text.data(), chunk);
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else {
      refused = true;
    }
  }
}

// A positive whole number from the environment, or 0.
long size_from_environment(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return 0;
  long value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    value = value * 10 + (*p - '0');
    if (value > largest_size) return 0;
  }
  return value;
}

}  // namespace

ScreenSize open_display(CellColours) {
  Display& d = the_display;
  d = Display{};
  ScreenSize size;
  const long lines = size_from_environment("LINES");
  const long columns = size_from_environment("COLUMNS");
  if (lines > 0 && columns > 0) size = {static_cast<int>(lines), static_cast<int>(columns)};
  // No frame is ever held back, no signal asks for a stop and no line on standard error
  // stands over a screen: the file calls' hooks stay unset.
  terminal_modes().live_output = false;
  terminal_modes().screen_fd = standard_output;
  break_requested = 0;
  install_signal_handlers(false, false);
  return size;
}

bool display_is_live() {
  return false;
}

bool standard_error_shows_screen() {
  return false;
}

// The keys are decoded as a stream wherever they come from, and an input that ends after
// a key is Enter, as from a pipe.
bool keyboard_is_terminal() {
  return false;
}

void refresh_display(const Frame&) {}

void draw_pending_frame() {}

void sync_display(const Frame&) {}

void close_display(const Frame& frame) {
  Display& d = the_display;
  if (d.closed) return;
  d.closed = true;
  send_to_output(frame_text(frame), d.text_refused);
  leave_raw_mode();
  drop_job_control();
}

bool display_output_failed() {
  return the_display.text_refused;
}

// No person hears a bell from a screen that is not drawn live.
bool ring_bell() {
  return false;
}

}  // namespace vornex
