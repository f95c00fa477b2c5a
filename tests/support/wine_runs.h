// The whole-run tests as they run against the Windows program under Wine (a build configured
// with VORNEX_WINDOWS_EXE): the marks of the tests that need a part of the harness only
// Linux's runs have, which skip there, and the faults build of the Windows program in place
// of the fault shim, which a Windows program never loads.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/run_program.h"

namespace vornex {

// Whether the program the tests start is the Windows one, run under Wine.
inline constexpr bool windows_program = VORNEX_WINE_RUNS != 0;

// The skip reason of a test that needs `part` of the harness.
std::string linux_only_reason(std::string_view part);

// Whether a run that asks for the fault shim with `call` (VORNEX_FAULT_CALL) can be made:
// always on Linux; under Wine when the faults build of the Windows program is there and
// its fault seam has that call (write, fsync and close).
bool faults_can_run(std::string_view call);

// `run` as the Windows faults program takes it: the program (also where `run` starts it
// through a host program such as sh) is the faults build's, and LD_PRELOAD goes; unchanged
// on Linux, or when `run` does not ask for the shim.
ProgramRun with_fault_seam(const ProgramRun& run);

}  // namespace vornex

// Ends the test as skipped when the program is the Windows one under Wine, because it
// needs `part` (a string literal) of the harness: an LD_PRELOAD shim, faketime, another
// user, a mount, a FIFO, symbolic links, Unix signals, /proc, resource limits.
#define VORNEX_NEEDS_LINUX(part)                                                      \
  do {                                                                                \
    if (::vornex::windows_program) GTEST_SKIP() << ::vornex::linux_only_reason(part); \
  } while (false)

// Ends the test as skipped when the program is the Windows one, because what it checks is a
// rule of Linux's that Windows has otherwise: `rule` (a string literal) says Windows' own.
// The Windows rule is tested in tests/batch/windows_names_test.cpp where Wine shows it.
#define VORNEX_LINUX_RULE(rule)                                                \
  do {                                                                         \
    if (::vornex::windows_program) GTEST_SKIP() << "a rule of Linux's: " rule; \
  } while (false)

// Ends the test as skipped when the fault shim's `call` cannot be injected (see
// faults_can_run).
#define VORNEX_NEEDS_FAULT(call)                                                     \
  do {                                                                               \
    if (!::vornex::faults_can_run(call))                                             \
      GTEST_SKIP() << ::vornex::linux_only_reason(std::string("the fault shim's ") + \
                                                  std::string(call));                \
  } while (false)
