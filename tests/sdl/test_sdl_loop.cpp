#include <SDL.h>

#include <vector>

#include "sdl/sdl_fixture.h"

TEST_F(SdlHostTest, TimerTicksArriveUntilQuitWithItsCode) {
  ASSERT_TRUE(OpenWindow());
  ASSERT_TRUE(host->SetTimer(100, 5));
  ASSERT_TRUE(host->SetTimer(7, 1000000));  // never due during the test
  int ticks = 0, other = 0;
  FnClient client([&](const HostEvent& e) {
    if (e.kind != HostEventKind::kTimer) return;
    if (e.code != 100) {
      ++other;
      return;
    }
    if (++ticks == 5) {
      host->PostQuit(42);
      host->PostQuit(1);  // the first code stands
    }
  });
  EXPECT_EQ(host->RunMessageLoop(client), 42);
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(other, 0);
}

// A timer that fell far behind fires once and then keeps its period; a burst
// would bring the three ticks back to back.
TEST_F(SdlHostTest, LateTimerFiresOnceNotInABurst) {
  ASSERT_TRUE(host->SetTimer(1, 20));
  SDL_Delay(120);
  std::vector<uint32_t> at;
  FnClient client([&](const HostEvent& e) {
    if (e.kind != HostEventKind::kTimer) return;
    at.push_back(host->TimeMs());
    if (at.size() == 3) host->PostQuit(0);
  });
  host->RunMessageLoop(client);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_GE(at[2] - at[0], 30u);
}

TEST_F(SdlHostTest, PostedEventsKeepTheirOrderAndKilledTimersStop) {
  ASSERT_TRUE(OpenWindow());
  HostEvent cmd;
  cmd.kind = HostEventKind::kCommand;
  cmd.code = 0xFFFE;
  host->PostEvent(cmd);
  cmd.code = 0xFFFD;
  host->PostEvent(cmd);
  ASSERT_TRUE(host->SetTimer(3, 2));
  ASSERT_TRUE(host->SetTimer(4, 30));
  std::vector<int> commands;
  int ticks3 = 0;
  FnClient client([&](const HostEvent& e) {
    if (e.kind == HostEventKind::kCommand) commands.push_back(e.code);
    if (e.kind != HostEventKind::kTimer) return;
    if (e.code == 3 && ++ticks3 == 2) host->KillTimer(3);
    if (e.code == 4) host->PostQuit(5);
  });
  EXPECT_EQ(host->RunMessageLoop(client), 5);
  EXPECT_EQ(commands, (std::vector<int>{0xFFFE, 0xFFFD}));
  EXPECT_EQ(ticks3, 2);
  HostEvent peek;
  EXPECT_FALSE(host->TakeEvent(HostEventKind::kCommand, HostEventKind::kCommand, false, &peek));
}

// The destroy request is answered after the current event: the client sees
// kDestroy with the window already gone for it, then the SDL window goes.
TEST_F(SdlHostTest, DestroyRequestDispatchesDestroyThenClosesTheWindow) {
  ASSERT_TRUE(OpenWindow());
  ASSERT_TRUE(host->SetTimer(100, 2));
  std::vector<HostEventKind> seen;
  bool window_during_destroy = true;
  FnClient client([&](const HostEvent& e) {
    seen.push_back(e.kind);
    if (e.kind == HostEventKind::kTimer) {
      host->RequestDestroyMainWindow();
      HostEvent later;
      later.kind = HostEventKind::kCommand;
      host->PostEvent(later);
    }
    if (e.kind == HostEventKind::kDestroy) {
      window_during_destroy = host->HasMainWindow();
      host->KillTimer(100);
      host->PostQuit(9);
    }
  });
  EXPECT_EQ(host->RunMessageLoop(client), 9);
  ASSERT_GE(seen.size(), 2u);
  std::vector<HostEventKind> tail(seen.end() - 2, seen.end());
  EXPECT_EQ(tail, (std::vector<HostEventKind>{HostEventKind::kTimer, HostEventKind::kDestroy}));
  EXPECT_FALSE(window_during_destroy);
  EXPECT_EQ(host->main_window(), nullptr);
  EXPECT_FALSE(host->HasMainWindow());
}
