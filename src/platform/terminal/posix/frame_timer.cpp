#include "platform/terminal/frame_timer.h"

#include <sys/time.h>

#include "platform/process/signal_flags.h"

namespace vornex {

namespace {

void on_frame_timer(int) {
  frame_due = 1;
}

void set_timer(int ms) {
  itimerval once{};
  once.it_value.tv_sec = ms / 1000;
  once.it_value.tv_usec = (ms % 1000) * 1000;
  setitimer(ITIMER_REAL, &once, nullptr);
}

}  // namespace

void open_frame_timer() {
  // No SA_RESTART: a call blocked on a pipe or device returns EINTR, and the file layer,
  // which makes it again, draws the frame first.
  struct sigaction action {};
  action.sa_handler = on_frame_timer;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGALRM, &action, nullptr);
  frame_due = 1;
}

void start_frame_interval(int ms) {
  frame_due = 0;
  set_timer(ms);
}

bool frame_is_due() {
  return frame_due != 0;
}

void close_frame_timer() {
  set_timer(0);
  frame_due = 1;
}

}  // namespace vornex
