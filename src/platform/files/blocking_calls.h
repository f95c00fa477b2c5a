// The file calls that may wait: the hook called before each of them, which the display sets
// to draw the frame it held back (platform/files/display_hooks.h), and the one way a call
// that a signal cuts short is made again. A signal that only stops or resizes the program lets the
// call go on; a break may end it, as the caller chooses, and then the call fails as interrupted.
#pragma once

#include <cerrno>
#include <cstdint>

#include "platform/files/display_hooks.h"
#include "platform/process/signal_flags.h"

namespace vornex {

// A call cut short by a break: it fails as interrupted (errno EINTR and its DOS code
// recorded), and the break ends the run at the error it raises. Returns -1.
int cut_short();

// What a break does to a call that a signal cut short: it ends the call, which then fails
// as interrupted, or the call is made again as after any other signal.
enum class OnBreak : uint8_t { ends_the_call, retried };

// Makes `call` (a system call that returns -1 with errno on failure) until it ends other
// than by a signal, the hook before each try. A break ends it when `on_break` says so:
// then -1, as cut_short leaves it.
template <typename Call>
auto call_retrying(OnBreak on_break, Call call) -> decltype(call()) {
  for (;;) {
    before_blocking();
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
    if (on_break == OnBreak::ends_the_call && break_requested) return cut_short();
  }
}

}  // namespace vornex
