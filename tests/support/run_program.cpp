#include "support/run_program.h"

#include "support/child_process.h"
#include "support/wine_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace vornex {

namespace {

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void kill_on_deadline(RunningProgram& child) {
  if (child.pid > 0 && !child.result.timed_out && monotonic_now_ms() >= child.deadline_ms) {
    kill_session(child.pid);  // with whatever it started, so no grandchild keeps the pipes
    child.result.timed_out = true;
  }
}

// Appends what `fd` has to `to`; closes it at end of file or on an error.
void drain(int& fd, std::string& to) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    to.append(buffer, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    close_fd(fd);
  }
}

// One round of waiting on the pipes, at most `wait_ms`.
void pump(RunningProgram& child, int wait_ms) {
  kill_on_deadline(child);
  pollfd fds[3] = {{child.output, POLLIN, 0},
                   {child.errors, POLLIN, 0},
                   {child.pending_input.empty() ? -1 : child.input, POLLOUT, 0}};
  if (poll(fds, 3, wait_ms) <= 0) return;
  if (fds[0].revents != 0) drain(child.output, child.result.output);
  if (fds[1].revents != 0) drain(child.errors, child.result.errors);
  if (fds[2].revents & (POLLERR | POLLHUP)) {
    child.pending_input.clear();  // the child closed its standard input
  } else if (fds[2].revents & POLLOUT) {
    const ssize_t n = write(child.input, child.pending_input.data(), child.pending_input.size());
    if (n > 0) {
      child.pending_input.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      child.pending_input.clear();
    }
  }
}

bool outputs_open(const RunningProgram& child) {
  return child.output >= 0 || child.errors >= 0;
}

}  // namespace

void start_program(RunningProgram& child, const ProgramRun& asked) {
  // Under Wine a run that asks for the fault shim runs the Windows faults program instead.
  const ProgramRun run = with_fault_seam(asked);
  // A child that stops reading must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> argument_texts = {run.program};
  argument_texts.insert(argument_texts.end(), run.arguments.begin(), run.arguments.end());
  std::vector<std::string> environment_texts = child_environment(run.environment);
  std::vector<char*> argv = pointers_to(argument_texts);
  std::vector<char*> envp = pointers_to(environment_texts);
  const std::string directory = run.directory.string();
  const std::vector<int> ignored = run.ignored_signals;

  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  const pid_t test = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();  // no controlling terminal
    end_with_the_test(test);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    reset_signals_for_program();
    for (int s : ignored) signal(s, SIG_IGN);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  for (int fd : {in[1], out[0], err[0]}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  child.pid = pid;
  child.input = in[1];
  child.output = out[0];
  child.errors = err[0];
  child.pending_input = run.input;
  child.result = {};
  child.deadline_ms = monotonic_now_ms() + run.timeout_ms;
}

void write_input(RunningProgram& child, std::string_view bytes) {
  child.pending_input.append(bytes);
  pump(child, 0);
}

void close_input(RunningProgram& child) {
  while (!child.pending_input.empty() && child.input >= 0 && !child.result.timed_out) {
    pump(child, 50);
  }
  close_fd(child.input);
}

bool wait_input_taken(RunningProgram& child, int timeout_ms) {
  const int until = monotonic_now_ms() + timeout_ms;
  while (monotonic_now_ms() < until && outputs_open(child) && !child.result.timed_out) {
    int queued = 0;
    if (child.pending_input.empty() && ioctl(child.input, FIONREAD, &queued) == 0 && queued == 0) {
      return true;
    }
    pump(child, 10);
  }
  return false;
}

bool wait_output_contains(RunningProgram& child, std::string_view text, int timeout_ms) {
  const int until = monotonic_now_ms() + timeout_ms;
  while (child.result.output.find(text) == std::string::npos) {
    if (monotonic_now_ms() >= until || !outputs_open(child) || child.result.timed_out) return false;
    pump(child, 10);
  }
  return true;
}

void send_signal(RunningProgram& child, int signal) {
  if (child.pid > 0) kill(child.pid, signal);
}

ProgramResult finish_program(RunningProgram& child) {
  close_input(child);
  while (outputs_open(child)) pump(child, 50);
  int status = 0;
  while (waitpid(child.pid, &status, WNOHANG) == 0) {
    kill_on_deadline(child);
    usleep(2000);
  }
  child.pid = -1;
  close_fd(child.output);
  close_fd(child.errors);
  if (WIFEXITED(status)) {
    child.result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    child.result.signal = WTERMSIG(status);
  }
  return child.result;
}

RunningProgram::~RunningProgram() {
  if (pid > 0) {
    kill_session(pid);
    waitpid(pid, nullptr, 0);
  }
  close_fd(input);
  close_fd(output);
  close_fd(errors);
}

ProgramResult run_program(const ProgramRun& run) {
  RunningProgram child;
  start_program(child, run);
  return finish_program(child);
}

}  // namespace vornex
