#include "platform/process/signal_flags.h"

namespace vornex {

volatile std::sig_atomic_t break_requested = 0;
volatile std::sig_atomic_t signal_arrived = 0;
volatile std::sig_atomic_t suspend_requested = 0;
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t size_changed = 0;
volatile std::sig_atomic_t continued_in_front_wait = 0;
// The first frame is due at once.
volatile std::sig_atomic_t frame_due = 1;

}  // namespace vornex
