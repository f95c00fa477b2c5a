#include "support/test_deadline.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vornex {

namespace {

using Clock = std::chrono::steady_clock;

struct Watch {
  std::mutex lock;
  std::condition_variable changed;
  std::optional<Clock::time_point> deadline;
  std::string test;
};

// Never destroyed: the watchdog thread may still wait on it while the program exits.
Watch& watch() {
  static Watch* const w = new Watch;
  return *w;
}

[[noreturn]] void watchdog() {
  Watch& w = watch();
  std::unique_lock held(w.lock);
  for (;;) {
    if (!w.deadline) {
      w.changed.wait(held);
    } else if (w.changed.wait_until(held, *w.deadline) == std::cv_status::timeout && w.deadline &&
               Clock::now() >= *w.deadline) {
      const std::string line =
          w.test + ": still running after " + std::to_string(test_deadline_seconds) + " s\n";
      [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
      ::_exit(124);
    }
  }
}

// Disarms the deadline at the end of every test.
class DeadlineListener : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    Watch& w = watch();
    const std::lock_guard held(w.lock);
    w.deadline.reset();
    w.changed.notify_one();
  }
};

}  // namespace

void arm_test_deadline() {
  static const bool started = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeadlineListener);
    // The watchdog takes no signal: the tests' own signals must reach the test's thread.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    std::thread(watchdog).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return true;
  }();
  (void)started;
  Watch& w = watch();
  const std::lock_guard held(w.lock);
  if (w.deadline) return;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  w.test = info == nullptr ? "a test" : std::string(info->test_suite_name()) + "." + info->name();
  w.deadline = Clock::now() + std::chrono::seconds(test_deadline_seconds);
  w.changed.notify_one();
}

}  // namespace vornex
