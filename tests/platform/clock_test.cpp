#include "platform/process/clock.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "support/test_deadline.h"

namespace vornex {
namespace {

TEST(ClockTest, TicksOfDay) {
  struct Case {
    int64_t seconds;
    int64_t nanoseconds;
    uint32_t ticks;
  };
  // One tick lasts 65536 / 1193180 s = 54925493.2... ns.
  const Case cases[] = {
      {0, 0, 0},
      {0, 54925493, 0},
      {0, 54925494, 1},
      {3600, 0, 65543},
      {43200, 500000000, 786529},
      {86399, 999999999, 1573040},  // the last moment of a day
      {86400, 999999999, 1573058},  // a leap second: no overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ticks_of_day(c.seconds, c.nanoseconds), c.ticks) << c.seconds << "." << c.nanoseconds;
  }
}

// The ticks count from local midnight, whatever the zone.
TEST(ClockTest, ClockTicksCountFromLocalMidnight) {
  struct Zone {
    const char* tz;
    int64_t offset_seconds;  // local time minus UTC
  };
  const char* saved = std::getenv("TZ");
  const std::string saved_tz = saved ? saved : "";
  for (const Zone zone : {Zone{"UTC0", 0}, Zone{"XYZ-3", 3 * 3600}, Zone{"ABC+5:30", -19800}}) {
    setenv("TZ", zone.tz, 1);
    tzset();
    const auto expected_at = [&] {
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      const int64_t local = (now.tv_sec + zone.offset_seconds) % 86400;
      return ticks_of_day(local, now.tv_nsec);
    };
    const uint32_t before = expected_at();
    const uint32_t ticks = clock_ticks();
    const uint32_t after = expected_at();
    if (after < before) continue;  // midnight passed in between
    EXPECT_LE(before, ticks) << zone.tz;
    EXPECT_LE(ticks, after) << zone.tz;
  }
  if (saved) {
    setenv("TZ", saved_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

void on_alarm(int) {}

TEST(ClockTest, WaitLastsItsTimeThroughSignals) {
  arm_test_deadline();  // a wait that a signal restarts wrongly may never end
  struct sigaction action {};
  action.sa_handler = on_alarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // a sleep cut short returns EINTR
  struct sigaction old {};
  sigaction(SIGALRM, &action, &old);
  itimerval every_5ms{{0, 5000}, {0, 5000}};
  setitimer(ITIMER_REAL, &every_5ms, nullptr);

  const auto start = std::chrono::steady_clock::now();
  wait_ms(60);
  const int64_t waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();

  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_GE(waited, 60);
}

}  // namespace
}  // namespace vornex
