// The screen in the run loop: a zoom the script sets sizes the main window
// and divides pointer positions; each step hands the composed picture to the
// host only when something changed.
#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "runtime/mode_stack.h"
#include "runtime/present.h"
#include "test_gfx_fixture.h"

TEST(PresentZoom, ScriptZoomSizesTheWindowAndScalesThePointer) {
  GfxEngine g(64, 48);
  Engine& e = g.e;
  ResetModes(e);
  e.runtime.window.surface_w = 64;
  e.runtime.window.surface_h = 48;
  ASSERT_TRUE(g.t.host.CreateMainWindow("zoom", 64, 48));
  // A selection (kSelection) is told where a press landed.
  int press_x = -1, press_y = -1;
  e.hooks.select_mouse = [&](Engine&, int32_t what, int32_t, int32_t x, int32_t y) {
    if (what == 1) press_x = x, press_y = y;
  };
  ASSERT_TRUE(PushMode(e, RunModeId::kSelection));

  ASSERT_EQ(SetZoom(e, 200, 150), 1);  // what set_zoom_xy does
  PresentAfterStep(e);
  int w = 0, h = 0;
  g.t.host.GetClientSize(&w, &h);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 72);
  EXPECT_EQ(e.runtime.window.zoom_x, 200);
  EXPECT_EQ(e.runtime.window.zoom_y, 150);

  MainWndProc(e, HostEvent{HostEventKind::kMouseDown, 0, kMouseLeft, 101, 61});
  EXPECT_EQ(press_x, 50);
  EXPECT_EQ(press_y, 40);

  // A refused zoom (below 100 %) leaves window and factors alone.
  EXPECT_EQ(SetZoom(e, 99, 100), 0);
  PresentAfterStep(e);
  g.t.host.GetClientSize(&w, &h);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(e.runtime.window.zoom_x, 200);
}

TEST(PresentZoom, StepsPresentTheComposedPictureWhenItChanged) {
  GfxEngine g(16, 8);
  Engine& e = g.e;
  ASSERT_TRUE(g.t.host.CreateMainWindow("present", 16, 8));
  PresentAfterStep(e);
  ASSERT_EQ(g.t.host.frame_w, 16);
  ASSERT_EQ(g.t.host.frame.size(), 16u * 8 * 3);
  ASSERT_EQ(Cls(e, 0, 7, ColourForm::kIndex, {0, {2, 1, 3, 2}}, Refresh::kYes), 0);  // palette index 7 on window 0
  g.t.host.frame.assign(g.t.host.frame.size(), 0xEE);
  PresentAfterStep(e);
  SurfaceView v = ComposeFrame(e);
  ASSERT_NE(v.bits, nullptr);
  EXPECT_EQ(g.t.host.frame, std::vector<uint8_t>(v.bits, v.bits + 16 * 8 * 3));
  EXPECT_EQ(g.Screen(2, 1), e.graphics.palette.current[7] & 0xFFFFFF);
  // Nothing changed: the host is not handed the same picture again.
  g.t.host.frame.assign(g.t.host.frame.size(), 0xEE);
  PresentAfterStep(e);
  EXPECT_EQ(g.t.host.frame[0], 0xEE);
}
