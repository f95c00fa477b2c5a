// A deadline for in-process tests that can block (a key wait, a prompt, a wait on the
// clock): a test still running when its deadline passes ends its test program at once,
// naming the test, instead of spinning or waiting until ctest's own timeout.
#pragma once

namespace vornex {

// How long one in-process test may take.
inline constexpr int test_deadline_seconds = 20;

// Arms the deadline for the test that is running now; it is disarmed when the test ends.
// Calling it again in the same test changes nothing.
void arm_test_deadline();

}  // namespace vornex
