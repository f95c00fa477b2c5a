// The retries of a delete or an exclusive create that another program holds up.
#include "platform/files/win32/retry_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vornex {
namespace {

struct RetryCase {
  const char* label;
  std::uint32_t win32;
  int spent_ms;
  std::optional<int> wait_ms;
};

const RetryCase retry_cases[] = {
    {"SharingViolationAtOnce", 32, 0, 16},
    {"DeletePendingAtOnce", 303, 0, 16},
    {"AccessDeniedAtOnce", 5, 0, 16},
    {"WaitsAsLongAsSpent", 32, 100, 100},
    {"WaitsAtMostAQuarterSecond", 32, 600, 250},
    {"LastTryAtTheLimit", 5, 900, 100},
    {"JustBeforeTheLimit", 303, 999, 1},
    {"AtTheLimit", 32, 1000, std::nullopt},
    {"PastTheLimit", 32, 1500, std::nullopt},
    {"LockViolation", 33, 0, std::nullopt},
    {"FileNotFound", 2, 0, std::nullopt},
    {"PathNotFound", 3, 0, std::nullopt},
    {"FileExists", 80, 0, std::nullopt},
    {"AlreadyExists", 183, 0, std::nullopt},
    {"DiskFull", 112, 0, std::nullopt},
    {"UserMappedFile", 1224, 0, std::nullopt},
    {"Success", 0, 0, std::nullopt},
};

class HeldUpRetries : public ::testing::TestWithParam<RetryCase> {};

TEST_P(HeldUpRetries, WaitOnlyForWhatAnotherProgramHoldsBriefly) {
  const RetryCase& c = GetParam();
  EXPECT_EQ(held_up_retry_wait(c.win32, c.spent_ms), c.wait_ms);
}

INSTANTIATE_TEST_SUITE_P(Failures, HeldUpRetries, ::testing::ValuesIn(retry_cases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(HeldUpRetries, AHoldThatLastsIsTriedAFewTimesUntilTheLimit) {
  // The tries of a call held up for good, each taking no time of its own.
  std::vector<int> tries = {0};
  while (const std::optional<int> wait = held_up_retry_wait(32, tries.back())) {
    ASSERT_GT(*wait, 0);
    tries.push_back(tries.back() + *wait);
    ASSERT_LE(tries.size(), 20u) << "tried too often";
  }
  EXPECT_EQ(tries.back(), held_up_limit_ms);
  EXPECT_EQ(tries, (std::vector<int>{0, 16, 32, 64, 128, 256, 506, 756, 1000}));
}

}  // namespace
}  // namespace vornex
