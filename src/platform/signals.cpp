#include "platform/signals.h"

#include "platform/signal_flags.h"

namespace vornex {

namespace {

// SIGXCPU, a CPU time limit reached, ends the run as a break too.
constexpr int break_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU};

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

}  // namespace

void install_signal_handlers(bool job_control, bool watch_size) {
  for (int s : break_signals) set_handler(s, on_break);
  set_handler(SIGPIPE, SIG_IGN);
  // A write past the file size limit then fails, and is reported as a full disk.
  set_handler(SIGXFSZ, SIG_IGN);
  if (job_control) {
    set_handler(SIGTSTP, on_stop);
    set_handler(SIGCONT, on_continue);
  }
  if (watch_size) set_handler(SIGWINCH, on_resize);
}

void drop_job_control() {
  set_handler(SIGTSTP, SIG_DFL);
  set_handler(SIGCONT, SIG_DFL);
  set_handler(SIGWINCH, SIG_DFL);
}

sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : break_signals) sigaddset(&set, s);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

}  // namespace vornex
