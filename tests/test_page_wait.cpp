/*
 * Steps a wait_page script and checks what ends the wait and where it leaves window 1's text
 * cursor. LoadPageWait gives the window distinct area, line-start and cursor values. One test ends
 * the wait with the Return key, the other with auto advance, and v[10] shows that the script went
 * on.
 */
#include <gtest/gtest.h>

#include "graphics/window_table.h"
#include "platform/vk.h"
#include "script/input.h"
#include "script_harness.h"
#include "text/page_wait.h"

namespace {

// A script that waits for the page, then marks that it went on.
bool LoadPageWait(ScriptRun& r) {
  if (!r.Load("wait_page 1\nlet v[10], 1\n")) return false;
  RegisterPageWait(r.e);
  SubWin* w = Win(r.e, 1);
  w->area_x = 4;
  w->area_y = 40;
  w->line_start = 8;
  w->cursor_x = w->cursor_y = 99;
  return true;
}

}  // namespace

TEST(PageWait, KeyEndsTheWaitAndAFullPageGoesToTheTop) {
  struct Case {
    int32_t page_full;
    // 99, 99 means the cursor was left alone; 8, 40 is line_start with area_y, so a new page
    // starts at the line start and not at area_x, 4.
    int32_t cursor_x, cursor_y;
  } cases[] = {{0, 99, 99}, {1, 8, 40}};
  for (const Case& c : cases) {
    ScriptRun r;
    ASSERT_TRUE(LoadPageWait(r)) << r.error;
    r.Steps(1);
    EXPECT_EQ(RunMode(r.e), RunModeId::kPageWait);
    EXPECT_EQ(r.e.text.message.window, 1);
    r.Steps(3);  // nothing but the player ends it
    EXPECT_EQ(RunMode(r.e), RunModeId::kPageWait);
    EXPECT_EQ(r.Var(10), 0);
    r.e.text.message.page_full = c.page_full;
    KeyDown(r.e, kVkReturn);
    EXPECT_EQ(RunMode(r.e), RunModeId::kExecute);
    EXPECT_EQ(r.e.text.message.page_full, 0);
    EXPECT_EQ(Win(r.e, 1)->cursor_x, c.cursor_x);
    EXPECT_EQ(Win(r.e, 1)->cursor_y, c.cursor_y);
    r.Steps(1);
    EXPECT_EQ(r.Var(10), 1);
  }
}

TEST(PageWait, AutoAdvanceEndsItOnTheNextStep) {
  ScriptRun r;
  ASSERT_TRUE(LoadPageWait(r)) << r.error;
  r.e.runtime.auto_advance = 1;
  r.e.text.message.page_full = 1;  // wait_page itself clears it
  r.Steps(1);
  EXPECT_EQ(RunMode(r.e), RunModeId::kPageWait);
  EXPECT_EQ(r.e.text.message.page_full, 0);
  // No key is sent; auto advance alone ends the wait here.
  r.Steps(1);
  EXPECT_EQ(RunMode(r.e), RunModeId::kExecute);
  EXPECT_EQ(Win(r.e, 1)->cursor_y, 99);  // the page was not full
  r.Steps(1);
  EXPECT_EQ(r.Var(10), 1);
}
