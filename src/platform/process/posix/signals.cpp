#include "platform/process/signals.h"

#include <signal.h>

#include <cstddef>
#include <iterator>

#include "platform/process/posix/handled_signals.h"
#include "platform/process/signal_flags.h"

namespace vornex {

namespace {

// SIGXCPU, a CPU time limit reached, ends the run as a break too.
constexpr int break_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU};
constexpr int job_control_signals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// Whether a signal found ignored is left so: the ones the standard tools leave ignored for
// whoever started them. SIGTERM still ends the run, as does SIGXCPU.
bool keeps_an_ignore(int signal_number) {
  return signal_number == SIGHUP || signal_number == SIGINT || signal_number == SIGQUIT ||
         signal_number == SIGTSTP;
}

void on_break(int) {
  break_requested = 1;
  signal_arrived = 1;
}
void on_stop(int) {
  suspend_requested = 1;
  signal_arrived = 1;
}
void on_continue(int) {
  resumed = 1;
  signal_arrived = 1;
}
void on_resize(int) {
  size_changed = 1;
  signal_arrived = 1;
}

// No SA_RESTART: a blocked poll or read returns EINTR so the flag is seen at once.
void set_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

// What a job-control signal had before the program's handler took it, given back at the end.
struct Replaced {
  bool taken = false;
  struct sigaction before {};
};
// Every signal the program takes, each with its own record (POSIX gives no count of the
// signals to size a table by).
constexpr int taken_signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                 SIGXCPU, SIGTSTP, SIGCONT, SIGWINCH};
Replaced& replaced(int signal_number) {
  static Replaced table[std::size(taken_signals)];
  std::size_t i = 0;
  while (i + 1 < std::size(taken_signals) && taken_signals[i] != signal_number) ++i;
  return table[i];
}

// Sets `handler` unless the signal was found ignored and that ignore is kept.
void take_signal(int signal_number, void (*handler)(int)) {
  struct sigaction found {};
  sigaction(signal_number, nullptr, &found);
  if (found.sa_handler == SIG_IGN && keeps_an_ignore(signal_number)) return;
  if (found.sa_handler != handler) {
    Replaced& r = replaced(signal_number);
    r.taken = true;
    r.before = found;
  }
  set_handler(signal_number, handler);
}

}  // namespace

void install_signal_handlers(bool job_control, bool watch_size) {
  for (int s : break_signals) take_signal(s, on_break);
  set_handler(SIGPIPE, SIG_IGN);
  // A write past the file size limit then fails, and is reported as a full disk.
  set_handler(SIGXFSZ, SIG_IGN);
  if (job_control) {
    take_signal(SIGTSTP, on_stop);
    take_signal(SIGCONT, on_continue);
  }
  if (watch_size) take_signal(SIGWINCH, on_resize);
}

void drop_job_control() {
  for (int s : job_control_signals) {
    Replaced& r = replaced(s);
    if (!r.taken) continue;
    sigaction(s, &r.before, nullptr);
    r.taken = false;
  }
}

sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : break_signals) sigaddset(&set, s);
  for (int s : job_control_signals) sigaddset(&set, s);
  return set;
}

}  // namespace vornex
