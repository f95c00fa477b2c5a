// The keyboard: key bytes from standard input decoded into the keys of the line editor,
// and the break request that the break key and the terminating signals set
// (platform/process/signal_flags.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/process/signal_flags.h"

namespace vornex {

enum class KeyKind : uint8_t {
  character,  // `code` is the character code, control codes included
  enter,
  backspace,  // Backspace or Left arrow: both remove the last character
  escape,
  no_code,  // a key that gives no character code (other arrows, function keys, ...)
};

struct Key {
  KeyKind kind = KeyKind::character;
  uint8_t code = 0;
  bool operator==(const Key&) const = default;
};

// Turns key bytes into keys. From a terminal, escape sequences are keys of their own and
// CR and LF are each Enter; from a pipe or file, every byte is a key and CR, LF or CR LF is
// one Enter.
struct KeyDecoder {
  bool from_terminal = false;
  std::string bytes;            // received, not yet decoded
  bool skip_line_feed = false;  // a CR was the last Enter (stream input only)

  void feed(const char* data, std::size_t size) { bytes.append(data, size); }
  // Takes the next whole key. `quiet` says no further byte can come soon (the Esc
  // wait passed or the input ended), so a lone ESC or a cut-off sequence is decided.
  bool take(Key& key, bool quiet);
};

enum class KeyWait {
  key,          // a key was taken
  interrupted,  // a signal arrived; the caller checks the break request and waits again
  input_ended,  // nothing more will come
};

// Reads keys from `fd`, decoded as from a terminal or as a stream.
void open_keyboard(int fd, bool from_terminal);
// Waits for the next key.
KeyWait wait_key(Key& key);
// Drops keys typed ahead and not yet taken.
void discard_typed_keys();

}  // namespace vornex
