// Placeholder until this unit is written.
#include "platform/keyboard.h"

#include <cstdlib>

namespace vornex {

volatile std::sig_atomic_t break_requested = 0;
bool KeyDecoder::take(Key&, bool) { std::abort(); }
void open_keyboard(int, bool) {}
KeyWait wait_key(Key&) { return KeyWait::input_ended; }
void discard_typed_keys() {}

}  // namespace vornex
