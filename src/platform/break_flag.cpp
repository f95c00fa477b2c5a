#include "platform/break_flag.h"

namespace vornex {

volatile std::sig_atomic_t break_requested = 0;

}  // namespace vornex
