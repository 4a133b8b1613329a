// The key-wait mark plays an animation slot while a page wait lasts and
// restores the picture under it when the wait ends.
#include <gtest/gtest.h>

#include <vector>

#include "platform/vk.h"
#include "script/input.h"
#include "test_text_fixture.h"

namespace {

// Slot 0 fills (0, 0, 4, 4) of window 1 with colour 1, waits a tick, fills
// it with 2, waits, and starts over; it runs on every phase.
const char kMarkScript[] = R"(
  _set_anime_data 0, 0, -10, 0, 1, 1, 0, 0, 4, 4, -2, 1, -10, 0, 2, 1, 0, 0, 4, 4, -2, 1, -3, 0
  _set_anime_value 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
  anime_on
)";

TEST(WaitMark, AnimatesWhileThePageWaitLastsAndIsRestoredAfter) {
  TextRun r;
  ASSERT_TRUE(r.Start(std::string(kMarkScript) + "wait_mark_fill 0, 9, 0, 0, 4, 4\nwait_page 1\nlet v[9], 1\n", 8))
      << r.error;
  r.Steps(1);
  ASSERT_EQ(RunMode(r.e), RunModeId::kPageWait);
  EXPECT_EQ(r.e.graphics.anime.slots[0].state, 1);
  std::vector<int> colours;
  for (int i = 0; i < 6; ++i) {
    r.Steps(1);
    colours.push_back(*r.Px(1, 1, 1));
  }
  EXPECT_EQ(colours, (std::vector<int>{1, 1, 2, 2, 1, 1}));
  KeyDown(r.e, kVkReturn);
  EXPECT_EQ(RunMode(r.e), RunModeId::kExecute);
  EXPECT_EQ(r.e.graphics.anime.slots[0].state, 0);
  EXPECT_EQ(*r.Px(0, 2, 2), 9);  // kind 1: the fill on window 0
  r.Steps(3);
  EXPECT_EQ(r.Var(9), 1);
  EXPECT_EQ(*r.Px(1, 1, 1), 1);  // the slot no longer runs
}

TEST(WaitMark, SwitchRestartsTheSecondAnimationAndOffStopsAll) {
  TextRun r;
  ASSERT_TRUE(r.Start(std::string(kMarkScript) +
                          "_anime 5, 1, -1, -1\nwait_mark_switch 0, 5\nwait_page 1\nlet v[9], 1\nwait_mark_off\n",
                      8))
      << r.error;
  const auto& slots = r.e.graphics.anime.slots;
  r.Steps(1);
  ASSERT_EQ(RunMode(r.e), RunModeId::kPageWait);
  EXPECT_EQ(slots[0].state, 1);
  EXPECT_EQ(slots[5].state, 0);  // the second animation stops while the mark plays
  KeyDown(r.e, kVkReturn);
  EXPECT_EQ(slots[0].state, 0);
  EXPECT_EQ(slots[5].state, 1);  // and starts again from its first record
  EXPECT_EQ(slots[5].cursor, 0);
  r.Steps(1);
  EXPECT_EQ(r.Var(9), 1);
  EXPECT_EQ(slots[5].state, 0);  // wait_mark_off
}

}  // namespace
