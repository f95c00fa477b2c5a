// What a helper that starts a child must leave behind when a test fails while the child
// still runs, the child having started one of its own: the child reaped, and both ended.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

#include "support/child_process.h"

namespace vornex {

inline void expect_no_process_left(pid_t child, pid_t grandchild) {
  ASSERT_GT(child, 0);
  errno = 0;
  EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1) << "the child was not reaped";
  EXPECT_EQ(errno, ECHILD);
  EXPECT_TRUE(process_ended(child));
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(process_ended(grandchild)) << "the grandchild still runs";
}

}  // namespace vornex
