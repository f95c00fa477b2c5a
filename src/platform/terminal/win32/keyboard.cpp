#include "platform/terminal/keyboard.h"

#include <io.h>
#include <windows.h>

#include <iterator>
#include <string>

#include "platform/process/signal_flags.h"
#include "platform/process/win32/breakable_waits.h"

namespace vornex {

namespace {

// How long a read cut short by a break waits for the control handler's flag: the console
// ends a read at Ctrl+C at once, and the handler's thread may come a moment later.
constexpr int break_flag_wait_ms = 250;

struct Keyboard {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool console = false;  // a console: its lines are read as UTF-16 and taken as UTF-8
  KeyDecoder decoder;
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

}  // namespace

void open_keyboard(int fd, bool from_terminal) {
  Keyboard& k = keyboard();
  k = Keyboard{};
  const intptr_t handle = fd >= 0 ? _get_osfhandle(fd) : -1;
  k.handle = handle < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
  DWORD mode = 0;
  k.console = k.handle != INVALID_HANDLE_VALUE && GetConsoleMode(k.handle, &mode) != 0;
  k.decoder.from_terminal = from_terminal;
  k.ended = k.handle == INVALID_HANDLE_VALUE;
}

KeyWait wait_key(Key& key) {
  Keyboard& k = keyboard();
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
  if (k.console) FlushConsoleInputBuffer(k.handle);
}

}  // namespace vornex
