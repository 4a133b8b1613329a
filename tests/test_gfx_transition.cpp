#include <gtest/gtest.h>

#include "runtime/engine_step.h"
#include "runtime/mode_stack.h"
#include "test_gfx_fixture.h"

namespace {

// Row r of mask m in the default diamond set, as the table lists them.
const uint8_t kDiamondRows[8][8] = {
    {0x18, 0x18, 0, 0, 0, 0, 0, 0},
    {0x3c, 0x3c, 0x18, 0, 0, 0, 0, 0x18},
    {0x7e, 0x7e, 0x3c, 0x18, 0, 0, 0x18, 0x3c},
    {0x7e, 0x7e, 0x7e, 0x3c, 0, 0, 0x3c, 0x7e},
    {0xff, 0xff, 0x7e, 0x3c, 0x18, 0x18, 0x3c, 0x7e},
    {0xff, 0xff, 0xff, 0x7e, 0x3c, 0x3c, 0x7e, 0xff},
    {0xff, 0xff, 0xff, 0xff, 0x7e, 0x7e, 0xff, 0xff},
    {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
};

struct TransitionTest : ::testing::Test {
  GfxEngine g;
  void SetUp() override {
    RegisterTransitionModes(g.e);
    ASSERT_TRUE(g.Make(1, 1, 0, 0, 16, 12, 24));
    ASSERT_TRUE(g.Make(2, 0, 0, 0, 16, 12, 24));
    Cls(g.e, 0, 0xffffff, ColourForm::kColorref, {2, {0, 0, 16, 12}}, Refresh::kYes);
    PresentFrame(g.e);
  }
  bool White(int x, int y) { return g.Px(1, x, y)[0] == 0xff; }
};

}  // namespace

// Each copy step adds the pixels of one mask; the screen follows the surface
// after every step; variable 1024 = 2 gives one step every third tick.
TEST_F(TransitionTest, CopyPatternFramesAndPacing) {
  g.e.script.vars.table[1024] = 2;
  ASSERT_EQ(CopyRect(g.e, 2, -1, ColourForm::kIndex, {2, {0, 0, 16, 12}}, {1, 0, 0}, Refresh::kYes), 1);
  ASSERT_TRUE(PushMode(g.e, RunModeId::kSteppedCopy));
  EXPECT_FALSE(White(3, 0));  // nothing drawn before the first step
  int ticks = 0;
  for (int phase = 0; phase <= 9; ++phase) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(RunMode(g.e), RunModeId::kSteppedCopy) << "tick " << ticks;
      EngineStep(g.e);
      ++ticks;
      if (k < 2) {
        EXPECT_EQ(g.e.graphics.blit.copy.phase, phase) << "no step yet at tick " << ticks;
      }
    }
    // Phases 8 and 9 use the first two masks of the next set (the same
    // diamonds), which add nothing after the full mask 7.
    int upto = phase < 8 ? phase : 7;
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) {
        bool want = false;
        for (int m = 0; m <= upto; ++m) want |= (kDiamondRows[m][y % 8] & (0x80 >> (x % 8))) != 0;
        ASSERT_EQ(White(x, y), want) << "phase " << phase << " at " << x << "," << y;
        ASSERT_EQ(g.Screen(x, y) == 0xffffff, want);
      }
    }
  }
  EXPECT_EQ(RunMode(g.e), RunModeId::kExecute);
  EXPECT_EQ(ticks, 30);
  EXPECT_EQ(g.e.graphics.blit.copy.phase, 0);
}

TEST_F(TransitionTest, ClsDitherSlots) {
  ASSERT_EQ(Cls(g.e, 1, 0xffffff, ColourForm::kColorref, {1, {0, 0, 16, 12}}, Refresh::kYes), 1);
  ASSERT_TRUE(PushMode(g.e, RunModeId::kSteppedCls));
  for (int step = 1; step <= 8; ++step) {
    EngineStep(g.e);
    for (int y = 0; y < 12; ++y) {
      int n = 12 - y;
      int s0 = (n & 2) | ((n & 1) * 4);
      for (int x = 0; x < 16; ++x) {
        int slot = (s0 + x) % 8;
        ASSERT_EQ(White(x, y), slot < step) << "step " << step << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(RunMode(g.e), step < 8 ? RunModeId::kSteppedCls : RunModeId::kExecute);
  }
}

TEST_F(TransitionTest, QuietOrOutOfTableEffects) {
  // Quiet with an effect into a real window changes nothing at all.
  EXPECT_EQ(Cls(g.e, 3, 0xffffff, ColourForm::kColorref, {1, {0, 0, 16, 12}}, Refresh::kNo), 0);
  EXPECT_EQ(CopyRect(g.e, 3, -1, ColourForm::kIndex, {2, {0, 0, 16, 12}}, {1, 0, 0}, Refresh::kNo), 0);
  EXPECT_FALSE(White(5, 5));
  // An effect outside the table is a plain fill.
  EXPECT_EQ(Cls(g.e, 99, 0xffffff, ColourForm::kColorref, {1, {0, 0, 16, 12}}, Refresh::kYes), 0);
  EXPECT_TRUE(White(5, 5));
  EXPECT_EQ(g.Screen(5, 5), 0xffffffu);
}

// An event script may destroy or replace the window while the transition runs.
TEST_F(TransitionTest, ReplacedWindowEndsTransition) {
  ASSERT_EQ(CopyRect(g.e, 4, -1, ColourForm::kIndex, {2, {0, 0, 16, 12}}, {1, 0, 0}, Refresh::kYes), 1);
  ASSERT_TRUE(PushMode(g.e, RunModeId::kSteppedCopy));
  EngineStep(g.e);
  ASSERT_TRUE(g.Make(1, 1, 0, 0, 4, 4, 8));  // smaller, 8-bit
  EngineStep(g.e);
  EXPECT_EQ(RunMode(g.e), RunModeId::kExecute);
  ASSERT_EQ(Cls(g.e, 2, 0, ColourForm::kIndex, {1, {0, 0, 16, 12}}, Refresh::kYes), 1);
  ASSERT_TRUE(PushMode(g.e, RunModeId::kSteppedCls));
  destroy_window(g.e, 1);
  EngineStep(g.e);
  EXPECT_EQ(RunMode(g.e), RunModeId::kExecute);
}

// A tick that enters an event leaves run mode 0 on top: the transition waits
// and resumes once the event script has returned.
TEST_F(TransitionTest, EventDuringTransitionWaits) {
  g.e.hooks.tick_for_wait = [](Engine& e) {
    if (e.graphics.blit.copy.phase != 2) return Flow::kNext;
    EXPECT_TRUE(PushMode(e, RunModeId::kExecute));
    return Flow::kYield;
  };
  ASSERT_EQ(CopyRect(g.e, 2, -1, ColourForm::kIndex, {2, {0, 0, 16, 12}}, {1, 0, 0}, Refresh::kYes), 1);
  ASSERT_TRUE(PushMode(g.e, RunModeId::kSteppedCopy));
  EngineStep(g.e);
  EngineStep(g.e);
  EXPECT_EQ(g.e.graphics.blit.copy.phase, 2);
  EngineStep(g.e);  // the event enters
  EXPECT_EQ(RunMode(g.e), RunModeId::kExecute);
  EXPECT_EQ(g.e.graphics.blit.copy.phase, 2);
  EXPECT_TRUE(PopMode(g.e));  // return_event
  EXPECT_EQ(RunMode(g.e), RunModeId::kSteppedCopy);
}
