#include "platform/terminal/keyboard.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "platform/process/signal_flags.h"
#include "platform/process/win32/breakable_waits.h"
#include "platform/terminal/console_keys.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/win32/console_state.h"
#include "platform/terminal/win32/frame_deadline.h"
#include "platform/terminal/win32/window_watch.h"

namespace vornex {

namespace {

// How long a read cut short by a break waits for the control handler's flag, which its
// thread sets before it cancels the read.
constexpr int break_flag_wait_ms = 250;

static_assert(no_look_due == INFINITE, "a wait with no look due waits as long as it must");

// Key events read from the console at once, at most.
constexpr DWORD events_per_read = 64;

// Keys from a console come as its key events, as a terminal's keys; from a pipe or a file
// as bytes, each a key, as on Linux.
struct Keyboard {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool console = false;  // a console: its key events, one by one
  KeyDecoder decoder;
  ConsoleKeyState key_state;
  std::deque<Key> keys;  // decoded from key events, not yet taken
  bool ended = false;
  HANDLE screen = INVALID_HANDLE_VALUE;  // the screen buffer the screen is drawn on, if any
  WindowWatch window;                    // its window's size, while keys come from a console
};

Keyboard& keyboard() {
  static Keyboard the_keyboard;
  return the_keyboard;
}

enum class ReadResult { bytes, cut_short, ended };

// One read of standard input (a pipe or a file), which a break ends.
ReadResult read_some(Keyboard& k) {
  if (!begin_breakable_wait()) return ReadResult::cut_short;
  DWORD got = 0;
  char bytes[4096];
  const BOOL ok = ReadFile(k.handle, bytes, sizeof bytes, &got, nullptr);
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  end_breakable_wait();
  if (error == ERROR_OPERATION_ABORTED) {  // cancelled by the control handler
    for (int waited = 0; !break_requested && waited < break_flag_wait_ms; ++waited) Sleep(1);
    return ReadResult::cut_short;
  }
  if (!ok || got == 0) return ReadResult::ended;  // the end, a broken pipe or a failure
  k.decoder.feed(bytes, got);
  return ReadResult::bytes;
}

// The bytes of a key event decoded at once into keys: each event's bytes are whole keys,
// and a lone ESC is Esc however soon the next event comes.
void take_key_event(Keyboard& k, const KEY_EVENT_RECORD& record) {
  ConsoleKeyEvent event;
  event.key_down = record.bKeyDown != 0;
  event.repeat_count = record.wRepeatCount;
  event.virtual_key = record.wVirtualKeyCode;
  event.unit = static_cast<char16_t>(record.uChar.UnicodeChar);
  event.modifiers = record.dwControlKeyState;
  std::string bytes;
  if (append_console_key_bytes(event, k.key_state, bytes)) {
    // Ctrl+C or Ctrl+Break reported as a key, as a terminal's interrupt signal.
    break_requested = 1;
    signal_arrived = 1;
  }
  k.decoder.feed(bytes.data(), bytes.size());
  Key key;
  while (k.decoder.take(key, true)) k.keys.push_back(key);
}

// The size of the window of the screen buffer `screen`; none when the console does not say.
std::optional<ScreenSize> window_size(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return std::nullopt;
  return ScreenSize{info.srWindow.Bottom - info.srWindow.Top + 1,
                    info.srWindow.Right - info.srWindow.Left + 1};
}

// As SIGWINCH: the next frame takes the window's size and repaints.
void note_resize() {
  size_changed = 1;
  signal_arrived = 1;
}

// Looks at the window's size when a look is due: whether it changed, a resize noted.
bool look_at_window(Keyboard& k) {
  const ULONGLONG now = GetTickCount64();
  if (k.window.ms_until_look(now) != 0 || !k.window.take(window_size(k.screen), now)) {
    return false;
  }
  note_resize();
  return true;
}

// Waits for console input, a break, the deadline of a frame held back (drawn then) or the
// next look at the window's size; reads the events there are. False when the console is
// gone.
bool read_key_events(Keyboard& k) {
  if (look_at_window(k)) return true;
  HANDLE waits[2] = {k.handle, break_event()};
  const DWORD count = waits[1] != nullptr ? 2 : 1;
  const DWORD wait_ms =
      std::min<DWORD>(ms_until_frame_due(), k.window.ms_until_look(GetTickCount64()));
  const DWORD woke = WaitForMultipleObjects(count, waits, FALSE, wait_ms);
  if (woke == WAIT_TIMEOUT) {
    draw_pending_frame();
    return true;
  }
  if (woke == WAIT_OBJECT_0 + 1) return true;  // the break: its flags say so
  if (woke != WAIT_OBJECT_0) return false;
  INPUT_RECORD records[events_per_read];
  DWORD got = 0;
  DWORD waiting = 0;
  // Signalled with nothing to read happens (events the console took itself): no read then,
  // for a read would wait, and a moment's pause, for the handle may stay signalled.
  if (!GetNumberOfConsoleInputEvents(k.handle, &waiting)) return false;
  if (waiting == 0) {
    Sleep(1);
    return true;
  }
  if (!ReadConsoleInputW(k.handle, records, events_per_read, &got)) return false;
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == KEY_EVENT) {
      take_key_event(k, record.Event.KeyEvent);
    } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      // The window's size is taken now, so that the next look does not report it again.
      k.window.take(window_size(k.screen), GetTickCount64());
      note_resize();
    }
  }
  return true;
}

KeyWait wait_key_event(Keyboard& k, Key& key) {
  for (;;) {
    if (!k.keys.empty()) {
      key = k.keys.front();
      k.keys.pop_front();
      return KeyWait::key;
    }
    if (k.ended) return KeyWait::input_ended;
    if (signal_arrived) {
      signal_arrived = 0;
      return KeyWait::interrupted;
    }
    if (!read_key_events(k)) k.ended = true;
  }
}

}  // namespace

void open_keyboard(int fd, bool from_terminal) {
  Keyboard& k = keyboard();
  k = Keyboard{};
  const intptr_t handle = fd >= 0 ? _get_osfhandle(fd) : -1;
  k.handle = handle < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
  DWORD mode = 0;
  k.console = k.handle != INVALID_HANDLE_VALUE && GetConsoleMode(k.handle, &mode) != 0;
  // A console's key events are turned into a terminal's bytes, whatever the caller says.
  k.decoder.from_terminal = from_terminal || k.console;
  k.ended = k.handle == INVALID_HANDLE_VALUE;
  // The window is watched only where a resize matters: keys from a console, and a screen
  // drawn on one (console_state().screen, set when the display opened live).
  k.screen = console_state().screen;
  if (k.console && k.screen != INVALID_HANDLE_VALUE) {
    k.window.start(window_size(k.screen), GetTickCount64());
  }
}

KeyWait wait_key(Key& key) {
  Keyboard& k = keyboard();
  if (k.console) return wait_key_event(k, key);
  for (;;) {
    // Every byte is a key here, so a key is never left waiting for more bytes.
    if (k.decoder.take(key, k.ended)) return KeyWait::key;
    if (k.ended) return KeyWait::input_ended;
    if (signal_arrived) {
      signal_arrived = 0;
      return KeyWait::interrupted;
    }
    switch (read_some(k)) {
      case ReadResult::bytes:
        break;
      case ReadResult::cut_short:
        // The flag the handler set makes the next look return interrupted.
        signal_arrived = 1;
        break;
      case ReadResult::ended:
        k.ended = true;
        break;
    }
  }
}

void discard_typed_keys() {
  Keyboard& k = keyboard();
  k.decoder.bytes.clear();
  k.keys.clear();
  if (k.console) FlushConsoleInputBuffer(k.handle);
}

}  // namespace vornex
