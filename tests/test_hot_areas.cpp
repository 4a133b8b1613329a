// Hot areas: hover, press and click through the mouse handlers, with their
// images copied onto the area.
#include <gtest/gtest.h>

#include "graphics/compositor.h"
#include "runtime/startup.h"
#include "script/hot_areas.h"
#include "script/input.h"
#include "test_general_fixture.h"

namespace {

// Window 2 (32 x 8, 8-bit) holds the images: normal 10 at x 0, hover 20 at
// x 8, pressed 30 at x 16. Area 0 covers (8, 8)-(15, 15) of window 0.
struct HotRun : GeneralRun {
  bool Setup(std::string_view more = {}) {
    std::string src =
        "set_palette_rgb 10, 200, 100, 50\n"
        "create_window 2, 0, 0, 0, 32, 8, 0, 0\n"
        "cls 0, 10, 2, 0, 0, 8, 8\n"
        "cls 0, 20, 2, 8, 0, 8, 8\n"
        "cls 0, 30, 2, 16, 0, 8, 8\n"
        "set_hot_area 0, 0x123, 0, 8, 8, 8, 8, 2, 0, 0, 2, 8, 0, 2, 16, 0\n";
    src += more;
    src += "spin: goto @spin\n";
    if (!Start(src)) return false;
    Steps(1);
    return BoxCount() == 0;
  }
  uint8_t Area() { return Px8(0, 12, 12); }
  int32_t State() const { return e.script.general.hot.state; }
};

}  // namespace

TEST(HotAreas, HoverPressAndClickShowTheirImagesAndSendTheCommand) {
  HotRun r;
  ASSERT_TRUE(r.Setup()) << r.error << r.BoxText(0);
  EXPECT_EQ(r.e.script.general.hot.active, 1);
  EXPECT_EQ(r.Area(), 0);

  MouseMove(r.e, 0, 9, 9);
  EXPECT_EQ(r.Area(), 20);
  EXPECT_EQ(r.State(), 1);
  EXPECT_EQ(r.Px8(0, 7, 7), 0);  // only the area's rectangle
  EXPECT_EQ(r.Px8(0, 16, 16), 0);

  PrimaryDown(r.e, 0, 15, 15);
  EXPECT_EQ(r.Area(), 30);
  EXPECT_EQ(r.State(), 2);

  PrimaryUp(r.e, 0, 15, 15);
  EXPECT_EQ(r.e.script.events.last_menu_command, 0x123);
  EXPECT_EQ(r.Area(), 20);  // the hover test after the click shows the hover image again
  EXPECT_EQ(r.State(), 1);

  MouseMove(r.e, 0, 16, 12);  // just outside: the normal image comes back
  EXPECT_EQ(r.Area(), 10);
  EXPECT_EQ(r.State(), 0);

  // Another window's point never hits an area of window 0; the screen shows
  // what the surface holds.
  EXPECT_FALSE(HotAreaHover(r.e, 1, 12, 12));
  SurfaceView v = ComposeFrame(r.e);
  const uint8_t* p = v.bits + 12 * v.stride + 12 * 3;
  EXPECT_EQ(p[2], 200);
  EXPECT_EQ(p[1], 100);
  EXPECT_EQ(p[0], 50);
}

// A taken click does not end a page wait; a click outside every area does.
TEST(HotAreas, ATakenClickDoesNotAdvanceThePage) {
  HotRun r;
  ASSERT_TRUE(r.Setup()) << r.BoxText(0);
  ASSERT_TRUE(PushMode(r.e, RunModeId::kPageWait));
  PrimaryUp(r.e, 0, 10, 10);
  EXPECT_EQ(RunMode(r.e), RunModeId::kPageWait);
  PrimaryUp(r.e, 0, 40, 40);
  EXPECT_EQ(RunMode(r.e), RunModeId::kExecute);
  EXPECT_EQ(r.e.script.events.last_advance_key, 1);
}

TEST(HotAreas, AnAreaThatCannotBePressedShowsItsHoverButSendsNothing) {
  HotRun r;
  ASSERT_TRUE(r.Setup("set_hot_area 0, 0x55, 0, 8, 8, 8, 8, 2, 0, 0, 2, 8, 0, 2, -2, 0\n")) << r.BoxText(0);
  MouseMove(r.e, 0, 10, 10);
  EXPECT_EQ(r.Area(), 20);
  PrimaryDown(r.e, 0, 10, 10);
  EXPECT_EQ(r.Area(), 20);
  EXPECT_EQ(r.State(), 1);
  PrimaryUp(r.e, 0, 10, 10);
  EXPECT_EQ(r.e.script.events.last_menu_command, 0);
  EXPECT_EQ(r.Area(), 20);
}

TEST(HotAreas, RemoveClearAndResetTakeAreasOutOfUse) {
  HotRun r;
  ASSERT_TRUE(
      r.Setup("set_hot_area 1, 0x77, 0, 30, 30, 4, 4, 2, 0, 0, 2, 8, 0, 2, 16, 0\n"
              "remove_hot_area 0\n"
              "let v[1], 1\n"
              "wait 100\n"
              "remove_hot_area 1\n"
              "remove_hot_area 999\n"
              "set_hot_area 256, 1, 0, 0, 0, 64, 48, 2, 0, 0, 2, 8, 0, 2, 16, 0\n"
              "let v[2], 1\n"
              "wait 100\n"
              "set_hot_area 3, 0x33, 0, 8, 8, 8, 8, 2, 0, 0, 2, 8, 0, 2, 16, 0\n"
              "set_hot_area 4, 0x44, 0, 40, 8, 8, 8, 2, 0, 0, 2, 8, 0, 2, 16, 0\n"
              "clear_hot_areas\n"
              "set_hot_area 5, 0x55, 0, 40, 40, 8, 8, 2, 0, 0, 2, 8, 0, 2, 16, 0\n"
              "let v[3], 1\n"
              "wait 100\n"))
      << r.BoxText(0);
  ASSERT_EQ(r.Var(1), 1);
  EXPECT_EQ(r.e.script.general.hot.active, 1);  // area 1 is still in use
  EXPECT_FALSE(HotAreaHover(r.e, 0, 10, 10));   // area 0 was removed
  EXPECT_TRUE(HotAreaHover(r.e, 0, 31, 31));
  r.StepsUntil(20, [&] { return r.Var(2) == 1; });
  ASSERT_EQ(r.Var(2), 1);
  EXPECT_EQ(r.e.script.general.hot.active, 0);
  EXPECT_FALSE(HotAreaHover(r.e, 0, 1, 1));  // index 256 was refused
  r.StepsUntil(20, [&] { return r.Var(3) == 1; });
  ASSERT_EQ(r.Var(3), 1);
  int in_use = 0;
  for (const auto& a : r.e.script.general.hot.area) in_use += a[kHotInUse];
  EXPECT_EQ(in_use, 1);
  EXPECT_FALSE(HotAreaHover(r.e, 0, 10, 10));
  EXPECT_TRUE(HotAreaHover(r.e, 0, 41, 41));

  r.e.script.general.anime_enabled = 1;
  r.e.text.vertical = true;
  EngineReset(r.e);
  EXPECT_EQ(r.e.script.general.anime_enabled, 0);
  EXPECT_FALSE(r.e.text.vertical);
  EXPECT_EQ(r.e.script.general.hot.active, 0);
  EXPECT_EQ(r.e.script.general.hot.state, 0);
  EXPECT_FALSE(HotAreaHover(r.e, 0, 41, 41));
}

// Areas and images that reach past their windows, or name windows that do
// not exist, are clipped or ignored.
TEST(HotAreas, AreasAndImagesOutsideTheirWindowsAreClipped) {
  HotRun r;
  ASSERT_TRUE(
      r.Setup("set_hot_area 0, 1, 0, 60, 44, 100, 100, 2, 30, 6, 77, 0, 0, 2, -100, -100\n"
              "set_hot_area 1, 2, 0, 2147483647, 0, 2147483647, 10, 2, 0, 0, 2, 8, 0, 2, 16, 0\n"))
      << r.BoxText(0);
  EXPECT_TRUE(HotAreaHover(r.e, 0, 62, 46));  // hover image of a window that does not exist
  EXPECT_TRUE(HotAreaPress(r.e, 0, 62, 46));
  EXPECT_TRUE(HotAreaClick(r.e, 0, 62, 46));
  EXPECT_EQ(r.e.script.events.last_menu_command, 1);
  EXPECT_FALSE(HotAreaHover(r.e, 0, -1, 0));
  EXPECT_EQ(r.BoxCount(), 0u);
}

// Overlapping areas: the first in table order takes the point.
TEST(HotAreas, TheFirstAreaInTableOrderWins) {
  HotRun r;
  ASSERT_TRUE(
      r.Setup("set_hot_area 5, 0x999, 0, 0, 0, 64, 48, 2, 16, 0, 2, 16, 0, 2, 0, 0\n"
              "set_hot_area 3, 0x333, 0, 10, 10, 2, 2, 2, 16, 0, 2, 0, 0, 2, 0, 0\n"))
      << r.BoxText(0);
  MouseMove(r.e, 0, 10, 10);
  EXPECT_EQ(r.e.script.general.hot.current, 0);
  MouseMove(r.e, 0, 40, 40);
  EXPECT_EQ(r.e.script.general.hot.current, 5);
  EXPECT_EQ(r.Px8(0, 0, 0), 30);  // area 5's hover image, clipped to its 16 x 8 source
  EXPECT_EQ(r.Area(), 10);        // area 0 restored to its normal image
  PrimaryDown(r.e, 0, 40, 40);
  PrimaryUp(r.e, 0, 40, 40);
  EXPECT_EQ(r.e.script.events.last_menu_command, 0x999);
}

// The main window's own input reaches the areas: a pointer move and a click
// delivered by the host.
TEST(HotAreas, HostInputReachesTheAreas) {
  HotRun r;
  ASSERT_TRUE(r.Setup()) << r.BoxText(0);
  HostEvent ev;
  ev.kind = HostEventKind::kMouseMove;
  ev.x = 9;
  ev.y = 9;
  r.host.InjectEvent(ev);
  r.host.Drain(r.t.client);
  EXPECT_EQ(r.Area(), 20);
  ev.kind = HostEventKind::kMouseDown;
  ev.code = kMouseLeft;
  r.host.InjectEvent(ev);
  r.host.Drain(r.t.client);
  EXPECT_EQ(r.Area(), 30);
  ev.kind = HostEventKind::kMouseUp;
  r.host.InjectEvent(ev);
  r.host.Drain(r.t.client);
  EXPECT_EQ(r.e.script.events.last_menu_command, 0x123);
  EXPECT_EQ(r.Area(), 20);
}
