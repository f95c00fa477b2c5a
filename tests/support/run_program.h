// Runs the built program in batch mode: standard input, output and error are pipes, and the
// child has no controlling terminal, so it never sees one however the tests are started.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vornex {

struct ProgramRun {
  std::string program = VORNEX_BINARY;
  std::vector<std::string> arguments;  // after the program's own name
  std::filesystem::path directory;     // working directory; empty: the test's own
  // "NAME=value" entries added to the test's environment, replacing equal names.
  // LINES, COLUMNS and NO_COLOR are never inherited, so the screen size is 25 x 80 unless
  // given here.
  std::vector<std::string> environment;
  // Signals the child starts with ignored, as `nohup` or a shell leaves them; every other
  // signal has its default action, whatever the test inherited.
  std::vector<int> ignored_signals;
  std::string input;        // all of standard input; it is closed after these bytes
  int timeout_ms = 10'000;  // then the child is killed with SIGKILL
};

struct ProgramResult {
  int exit_status = -1;  // -1 when a signal ended the child
  int signal = 0;        // the signal that ended it, 0 for a normal exit
  bool timed_out = false;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Starts the child, feeds it `run.input`, collects both outputs and waits for the end.
ProgramResult run_program(const ProgramRun& run);

// A child still running, for tests that act on it while it runs. Standard input stays open
// until close_input or finish_program; `run.input` is written when the child starts. A
// child not finished when this goes (a test that failed an assertion and returned) is killed
// with everything it started, and reaped.
struct RunningProgram {
  RunningProgram() = default;
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();

  pid_t pid = -1;
  int input = -1;   // write end of the child's standard input
  int output = -1;  // read ends
  int errors = -1;
  std::string pending_input;  // not yet taken by the pipe
  ProgramResult result;       // output and errors collected so far
  int deadline_ms = 0;        // on the monotonic clock
};

void start_program(RunningProgram& child, const ProgramRun& run);
void write_input(RunningProgram& child, std::string_view bytes);
void close_input(RunningProgram& child);
// Pumps the pipes until the child has read everything written to its standard input (the
// pipe is empty), or until the timeout. False on timeout or when the child ended first.
bool wait_input_taken(RunningProgram& child, int timeout_ms = 3000);
// Pumps the pipes until standard output holds `text`; false on timeout or end of output.
bool wait_output_contains(RunningProgram& child, std::string_view text, int timeout_ms = 3000);
void send_signal(RunningProgram& child, int signal);
// Closes standard input, collects the rest of the output and reaps the child.
ProgramResult finish_program(RunningProgram& child);

}  // namespace vornex
