/*
 * Checks the run-mode stack on a test engine: pushes and pops are followed by reading back the
 * current mode, then the stack is driven past either end to see that the failed call returns 0 and
 * stops the engine.
 */
#include <gtest/gtest.h>

#include "runtime/error_box.h"
#include "runtime/mode_stack.h"
#include "test_engine.h"

TEST(ModeStack, PushPopKeepAndReset) {
  TestEngine t;
  ResetModes(t.e);
  ASSERT_TRUE(PushMode(t.e, RunModeId::kTimedWait));
  EXPECT_EQ(RunMode(t.e), RunModeId::kTimedWait);
  ASSERT_TRUE(PushModeKeep(t.e, RunModeId::kPageWait));
  EXPECT_EQ(RunMode(t.e), RunModeId::kTimedWait);  // takes effect only when the top is re-read
  ASSERT_TRUE(PushMode(t.e, RunModeId::kMessage));
  // Takes off kMessage and the kPageWait that was pushed without becoming current, which uncovers
  // kTimedWait.
  ASSERT_TRUE(PopModes(t.e, 2));
  EXPECT_EQ(RunMode(t.e), RunModeId::kTimedWait);
  ASSERT_TRUE(PopMode(t.e));
  EXPECT_EQ(RunMode(t.e), RunModeId::kExecute);
  EXPECT_TRUE(PushMode(t.e, RunModeId::kSelection));
  ResetModes(t.e);
  EXPECT_EQ(t.e.runtime.modes.top, 0);
  EXPECT_EQ(RunMode(t.e), RunModeId::kExecute);
  EXPECT_TRUE(t.host.boxes.empty());
}

TEST(ModeStack, OverflowAndUnderflowStopInOrder) {
  struct Case {
    bool push;
  } cases[] = {{true}, {false}};
  for (auto c : cases) {
    TestEngine t;
    t.host.CreateMainWindow("GAME", 640, 480);
    ResetModes(t.e);
    int result = 1;
    if (c.push) {
      // The reset leaves top at 0, so kModeStackSize - 1 pushes fit and the last one fails without
      // moving top.
      for (int i = 0; i < kModeStackSize && result; ++i) result = PushMode(t.e, RunModeId::kTimedWait);
      EXPECT_EQ(t.e.runtime.modes.top, kModeStackSize - 1);
    } else {
      result = PopMode(t.e);
      EXPECT_EQ(t.e.runtime.modes.top, 0);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(t.e.runtime.stopping, 1);
    ASSERT_EQ(t.host.boxes.size(), 1u);
    t.host.Drain(t.client);
    EXPECT_EQ(t.e.runtime.shutdown_count, 1);
    EXPECT_FALSE(t.host.HasMainWindow());
  }
}
