// The break request: set by the break key and by the signals that end the run, taken at
// the console's check points. Apart from the keyboard and the signals, which both set it.
#pragma once

#include <csignal>

namespace vornex {

// Set asynchronously (signal handler); read and cleared only at the console's check points.
extern volatile std::sig_atomic_t break_requested;

}  // namespace vornex
