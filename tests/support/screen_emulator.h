// What the terminal tests compare against: frames made from lines of character codes, and
// libvterm as the user's terminal, which shows what the program's output draws.
#pragma once

#include <vterm.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/frame.h"

namespace vornex {

// The code point of one UTF-8 character of up to three bytes.
char32_t code_point_of(std::string_view utf8);

// A rows x cols frame of blanks, with `lines` written from row 1, column 1.
Frame frame_of(int rows, int cols, const std::vector<std::string>& lines = {});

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
void expect_shows(const Emulator& e, const Frame& f, const std::string& context);

}  // namespace vornex
