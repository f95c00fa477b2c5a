#include "platform/terminal/keyboard.h"

#include <io.h>
#include <windows.h>

#include <deque>
#include <iterator>
#include <string>

#include "platform/process/signal_flags.h"
#include "platform/process/win32/breakable_waits.h"
#include "platform/terminal/console_keys.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/win32/frame_deadline.h"

namespace vornex {

namespace {

// How long a read cut short by a break waits for the control handler's flag: the console
// ends a read at Ctrl+C at once, and the handler's thread may come a moment later.
constexpr int break_flag_wait_ms = 250;

// Key events read from the console at once, at most.
constexpr DWORD events_per_read = 64;

struct Keyboard {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool console = false;     // a console: its lines are read as UTF-16 and taken as UTF-8
  bool key_events = false;  // ... or, as a terminal's keys, its key events one by one
  KeyDecoder decoder;
  ConsoleKeyState key_state;
  std::deque<Key> keys;  // decoded from key events, not yet taken
  bool ended = false;
  wchar_t high_surrogate = 0;  // a character's first half, the last unit of a console read
};

Keyboard& keyboard() {
  static Keyboard the_keyboard;
  return the_keyboard;
}

enum class ReadResult { bytes, cut_short, ended };

// The UTF-16 units of a console line as UTF-8 bytes fed to the decoder; a character cut
// in two by the read's end waits for its second half.
void feed_console_units(Keyboard& k, const wchar_t* units, DWORD count) {
  std::wstring text;
  if (k.high_surrogate != 0) text += k.high_surrogate;
  k.high_surrogate = 0;
  text.append(units, count);
  if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) {
    k.high_surrogate = text.back();
    text.pop_back();
  }
  if (text.empty()) return;
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  k.decoder.feed(bytes.data(), bytes.size());
}

// One read of standard input, which a break ends.
ReadResult read_some(Keyboard& k) {
  if (!begin_breakable_wait()) return ReadResult::cut_short;
  BOOL ok = FALSE;
  DWORD got = 0;
  char bytes[4096];
  wchar_t units[2048];
  SetLastError(ERROR_SUCCESS);
  if (k.console) {
    ok = ReadConsoleW(k.handle, units, static_cast<DWORD>(std::size(units)), &got, nullptr);
  } else {
    ok = ReadFile(k.handle, bytes, sizeof bytes, &got, nullptr);
  }
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  end_breakable_wait();
  // Cancelled by the control handler, or a console read that Ctrl+C ended with nothing.
  const bool cut = error == ERROR_OPERATION_ABORTED ||
                   (k.console && got == 0 && GetLastError() == ERROR_OPERATION_ABORTED);
  if (cut || (k.console && ok && got == 0)) {
    for (int waited = 0; !break_requested && waited < break_flag_wait_ms; ++waited) Sleep(1);
    if (break_requested || cut) return ReadResult::cut_short;
  }
  if (!ok || got == 0) return ReadResult::ended;  // the end, a broken pipe or a failure
  if (k.console) {
    feed_console_units(k, units, got);
  } else {
    k.decoder.feed(bytes, got);
  }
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

// Waits for console input, a break, or the deadline of a frame held back (drawn then);
// reads the events there are. False when the console is gone.
bool read_key_events(Keyboard& k) {
  HANDLE waits[2] = {k.handle, break_event()};
  const DWORD count = waits[1] != nullptr ? 2 : 1;
  const DWORD woke = WaitForMultipleObjects(count, waits, FALSE, ms_until_frame_due());
  if (woke == WAIT_TIMEOUT) {
    draw_pending_frame();
    return true;
  }
  if (woke == WAIT_OBJECT_0 + 1) return true;  // the break: its flags say so
  if (woke != WAIT_OBJECT_0) return false;
  INPUT_RECORD records[events_per_read];
  DWORD got = 0;
  DWORD waiting = 0;
  // Signalled with nothing to read happens (the console's own events): no read then, for a
  // read would wait.
  if (!GetNumberOfConsoleInputEvents(k.handle, &waiting)) return false;
  if (waiting == 0) return true;
  if (!ReadConsoleInputW(k.handle, records, events_per_read, &got)) return false;
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == KEY_EVENT) {
      take_key_event(k, record.Event.KeyEvent);
    } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      // As SIGWINCH: the next frame takes the window's size and repaints.
      size_changed = 1;
      signal_arrived = 1;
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
  k.key_events = k.console && from_terminal;
  k.decoder.from_terminal = from_terminal;
  k.ended = k.handle == INVALID_HANDLE_VALUE;
}

KeyWait wait_key(Key& key) {
  Keyboard& k = keyboard();
  if (k.key_events) return wait_key_event(k, key);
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
