// The console window's size watched by the key wait: when a look is due, and which looks
// are a resize.
#include "platform/terminal/win32/window_watch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vornex {
namespace {

struct Look {
  std::optional<ScreenSize> size;  // none: the console did not say
  bool resized;
};

struct WatchCase {
  const char* label;
  std::optional<ScreenSize> first;  // the size taken when the watch started
  std::vector<Look> looks;
};

constexpr ScreenSize pc{25, 80};
constexpr ScreenSize taller{40, 80};
constexpr ScreenSize wider{25, 120};

const WatchCase watch_cases[] = {
    {"SameSizeIsNoResize", pc, {{pc, false}, {pc, false}}},
    {"HigherWindowOnce", pc, {{taller, true}, {taller, false}}},
    {"WiderWindowOnce", pc, {{wider, true}, {wider, false}}},
    {"EachNewSizeInTurn", pc, {{taller, true}, {wider, true}, {pc, true}}},
    {"FailedLookKeepsTheLastSize", pc, {{std::nullopt, false}, {pc, false}, {taller, true}}},
    {"FailedLookBetweenTwoSizes", pc, {{taller, true}, {std::nullopt, false}, {pc, true}}},
    {"FirstSizeReadAfterAFailedStart",
     std::nullopt,
     {{std::nullopt, false}, {pc, true}, {pc, false}}},
};

class WindowWatchLooks : public ::testing::TestWithParam<WatchCase> {};

TEST_P(WindowWatchLooks, ReportEachChangeOfTheWindowOnce) {
  const WatchCase& c = GetParam();
  WindowWatch watch;
  std::uint64_t now = 5'000;
  watch.start(c.first, now);
  for (std::size_t i = 0; i < c.looks.size(); ++i) {
    SCOPED_TRACE(i);
    now += window_look_ms;
    ASSERT_EQ(watch.ms_until_look(now), 0u);
    EXPECT_EQ(watch.take(c.looks[i].size, now), c.looks[i].resized);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowWatchLooks, ::testing::ValuesIn(watch_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// The key wait sleeps no longer than until the next look, counted from the last size taken
// (an event's too), and without end while nothing is watched.
TEST(WindowWatchTiming, ALookIsDueOneIntervalAfterTheLastSizeTaken) {
  WindowWatch watch;
  EXPECT_EQ(watch.ms_until_look(0), no_look_due);
  EXPECT_EQ(watch.ms_until_look(1'000'000), no_look_due);
  watch.start(pc, 1'000);
  EXPECT_EQ(watch.ms_until_look(1'000), window_look_ms);
  EXPECT_EQ(watch.ms_until_look(1'100), window_look_ms - 100);
  EXPECT_EQ(watch.ms_until_look(1'000 + window_look_ms - 1), 1u);
  EXPECT_EQ(watch.ms_until_look(1'000 + window_look_ms), 0u);
  // A wait that overslept: the look is due at once, never a time that wrapped round.
  EXPECT_EQ(watch.ms_until_look(60'000), 0u);
  // Taken early, by an event: the next look waits a whole interval from then.
  watch.take(taller, 1'100);
  EXPECT_EQ(watch.ms_until_look(1'100 + window_look_ms - 1), 1u);
  // A failed look waits an interval too, so a console that never says is not asked at once
  // again.
  watch.take(std::nullopt, 2'000);
  EXPECT_EQ(watch.ms_until_look(2'000), window_look_ms);
}

}  // namespace
}  // namespace vornex
