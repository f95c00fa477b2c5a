// What every fuzz target sets up: errors that arrive as RaisedError exceptions, as in the
// tests, and an end of the program that writes nothing to the fuzzer's output.
#pragma once

#include <cstdint>

#include "platform/terminal/frame.h"
#include "platform/terminal/terminal.h"
#include "services/errors.h"
#include "services/real.h"

namespace vornex {

// raise_error throws RaisedError to the caller; called before each input, so that a number
// left pending by the last one does not carry over.
inline void reset_fuzz_errors() {
  reset_error_state();
}

// The display counts as closed, so an end of the program (a break) writes no final screen.
inline void close_fuzz_display() {
  close_display(Frame{});
}

// Ten bytes read as the 80-bit double-extended layout, assembled byte by byte (so the same
// on every machine): a 64-bit significand, little-endian, then the sign and a 15-bit biased
// exponent. Every encoding arithmetic can leave: the significand's explicit top bit is taken
// as set exactly when the exponent field is not 0; the field 0 holds the subnormals, and
// all ones infinity (a fraction of 0) or values that are not numbers.
inline Real real_from_x87_bytes(const uint8_t* bytes) {
  uint64_t significand = 0;
  for (int i = 7; i >= 0; --i) significand = significand << 8 | bytes[i];
  const auto sign_exponent = static_cast<uint16_t>(bytes[8] | bytes[9] << 8);
  const bool negative = (sign_exponent & 0x8000) != 0;
  const int biased = sign_exponent & 0x7FFF;
  const uint64_t top = uint64_t{1} << 63;
  if (biased == 0x7FFF) {
    Real x;
    x.kind = (significand & ~top) == 0 ? RealKind::infinite : RealKind::undefined;
    x.negative = x.kind == RealKind::infinite && negative;
    return x;
  }
  if (biased == 0) return make_real(negative, significand & ~top, lowest_real_exponent);
  return make_real(negative, significand | top, biased - 16383 - 63);
}

}  // namespace vornex
