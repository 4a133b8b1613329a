#include <gtest/gtest.h>

#include "graphics/display_mode.h"
#include "script_harness.h"
#include "test_gfx_fixture.h"

namespace {

// The list answers from the classic modes that fit the desktop, each at four
// depths; a test of a mode outside it fails without changing anything.
TEST(DisplayModes, ListAndTestFollowTheDesktop) {
  ScriptRun r;
  r.host.desktop_w = 1024;
  r.host.desktop_h = 768;
  ASSERT_TRUE(
      r.Load("enum_display_mode v[1], v[2], v[3], v[4], 0\n"
             "enum_display_mode v[5], v[6], v[7], v[8], 11\n"
             "enum_display_mode v[9], v[10], v[11], v[12], 12\n"
             "test_display_mode v[13], 800, 600, 16\n"
             "test_display_mode v[14], 1280, 1024, 16\n"
             "test_display_mode v[15], 800, 600, 12\n"
             "get_display_caps v[16], 8\n"
             "get_display_caps v[17], 12\n"))
      << r.error;
  r.Steps(1);
  EXPECT_EQ(r.Var(1), 0);
  EXPECT_EQ(r.Var(2), 640);
  EXPECT_EQ(r.Var(3), 480);
  EXPECT_EQ(r.Var(4), 8);
  EXPECT_EQ(r.Var(5), 0);  // the last: 1024 x 768 at 32 bits
  EXPECT_EQ(r.Var(6), 1024);
  EXPECT_EQ(r.Var(8), 32);
  EXPECT_EQ(r.Var(9), 1);  // past the end: the last mode read
  EXPECT_EQ(r.Var(10), 1024);
  EXPECT_EQ(r.Var(13), kDisplayChangeOk);
  EXPECT_EQ(r.Var(14), kDisplayChangeBadMode);
  EXPECT_EQ(r.Var(15), kDisplayChangeBadMode);
  EXPECT_EQ(r.Var(16), 1024);
  EXPECT_EQ(r.Var(17), 32);
  EXPECT_FALSE(r.host.full_screen);
}

// Full screen and back: the host goes full screen, the capabilities follow
// the mode, the main window's fields and the display windows come back.
TEST(DisplayModes, FullScreenAndBackKeepsWindowsInPlace) {
  GfxEngine g(320, 240);
  Engine& e = g.e;
  ASSERT_TRUE(g.Make(3, 1, 40, 30, 64, 48));
  const SubWinFields before = e.graphics.windows[kMainWindow];
  const Surface* surface = e.graphics.windows[kMainWindow].surface.get();
  const int32_t x3 = e.graphics.windows[3].layer.x, y3 = e.graphics.windows[3].layer.y;
  // A mode outside the list: the box, and the display stays as it was.
  EXPECT_EQ(EnterFullScreen(e, DisplayMode{801, 600, 16}, 0, 0), kFullScreenFailed);
  ASSERT_EQ(g.t.host.boxes.size(), 1u);
  EXPECT_NE(g.t.host.boxes[0].text.find("ChangeDisplaySettings error !!: 801 x 600 : 16 bit : status -2)"),
            std::string::npos);
  EXPECT_FALSE(e.graphics.full_screen);
  EXPECT_EQ(EnterFullScreen(e, DisplayMode{800, 600, 16}, 0, 0), kFullScreenSwitched);
  EXPECT_TRUE(e.graphics.full_screen);
  EXPECT_TRUE(g.t.host.full_screen);
  EXPECT_EQ(DisplayCaps(e, 8), 800);
  EXPECT_EQ(DisplayCaps(e, 12), 16);
  EXPECT_EQ(DisplayCaps(e, 104), 0);
  EXPECT_EQ(e.graphics.windows[3].layer.x, x3);
  EXPECT_EQ(e.graphics.windows[3].layer.y, y3);
  EXPECT_EQ(e.graphics.windows[kMainWindow].width, 320);  // the picture is the game's

  EXPECT_EQ(RestoreDisplaySetting(e), 1);
  EXPECT_FALSE(g.t.host.full_screen);
  EXPECT_EQ(RestoreDisplaySetting(e), 0);  // windowed already
  const SubWin& after = e.graphics.windows[kMainWindow];
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  EXPECT_EQ(after.zoomed_frame_width, before.zoomed_frame_width);
  EXPECT_EQ(after.surface.get(), surface);
  EXPECT_EQ(e.graphics.windows[3].layer.x, x3);
  EXPECT_EQ(e.graphics.windows[3].layer.y, y3);
  EXPECT_EQ(DisplayCaps(e, 12), 32);

  // The zoom resizes the host window with it.
  ASSERT_EQ(SetWindowPar(e, 200, 150), 1);
  int w = 0, h = 0;
  g.t.host.GetClientSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
}

// The host's full-screen key moves the state the script reads.
TEST(DisplayModes, HostKeyIsWhatTheScriptSees) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("get_full_screen v[1], 0\n")) << r.error;
  FullScreenFromHost(r.e, true);
  r.Steps(1);
  EXPECT_EQ(r.Var(1), 1);
  FullScreenFromHost(r.e, false);
  EXPECT_FALSE(r.e.graphics.full_screen);
}

// A zoom SetZoom refuses offers Retry and Cancel; Cancel stops the program.
TEST(DisplayModes, RefusedZoomOffersRetryAndCancelStops) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("set_zoom 200\nget_zoom v[1], v[2]\nset_zoom_xy 150, 50\nlabel v[3] = 1\n")) << r.error;
  r.host.QueueAnswer(kIdRetry);
  r.Steps(1);
  EXPECT_EQ(r.Var(1), 200);
  ASSERT_EQ(r.BoxCount(), 2u);
  EXPECT_NE(r.BoxText(1).find("SetWindowParに失敗しました"), std::string::npos) << r.BoxText(1);
  EXPECT_TRUE(r.Stopped());
  EXPECT_EQ(r.Var(3), 0);
}

}  // namespace
