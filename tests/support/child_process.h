// What the test helpers that start the program as a child share.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vornex {

// Milliseconds of the monotonic clock.
int monotonic_now_ms();

// The test's environment for a child: LINES, COLUMNS and NO_COLOR are never passed on
// (the screen is 25 x 80 in its own colours unless a test says otherwise), and each
// "NAME=value" of `settings` replaces the variable of that name (a later setting of the
// same name wins over an earlier one). For a program run under an emulator LD_PRELOAD goes
// to the emulated program alone (QEMU_SET_ENV).
std::vector<std::string> child_environment(const std::vector<std::string>& settings);

// In a child about to exec the program: no signal ignored or blocked, whatever the test
// inherited, as a shell starts a program.
void reset_signals_for_program();

// In a child just forked, before it execs: it is killed when `test`, the process that
// forked it, ends, however that ends (a crash, or ctest's time limit), so it never outlives
// the test.
void end_with_the_test(pid_t test);

// Kills every process of the session that `leader` leads (a child started in a session of
// its own, with whatever it started) with SIGKILL. The leader is left for its parent to reap.
void kill_session(pid_t leader);

// The line of /proc/PID/stat of process `pid`; empty when there is no such process (it
// may go at any moment, so a failed read is no error).
std::string process_stat(pid_t pid);

// Whether process `pid` has ended: no such process, or one that only waits to be reaped by
// its new parent. Waits up to two seconds for it.
bool process_ended(pid_t pid);

// argv/envp form of `texts`: pointers into them, ended by a null pointer.
std::vector<char*> pointers_to(std::vector<std::string>& texts);

}  // namespace vornex
