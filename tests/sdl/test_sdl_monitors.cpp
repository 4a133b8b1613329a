// The debug monitors drawn by the SDL host over the game's picture.
#include <SDL.h>

#include <memory>
#include <vector>

#include "debug/monitor_panels.h"
#include "debug/monitors.h"
#include "graphics/window_table.h"
#include "runtime/engine.h"
#include "sdl/sdl_fixture.h"

// Samples one title-bar pixel per monitor in three states: none open, all open, all closed. The
// picture is plain white, so a pixel of another colour means a panel was drawn there, and white
// after closing means it left no trace.
TEST_F(SdlHostTest, EachMonitorDrawsOverThePicture) {
  ASSERT_TRUE(OpenWindow(640, 480));
  auto owned_engine = std::make_unique<Engine>();
  Engine& e = *owned_engine;
  e.host = host->Services();
  e.log.stderr_level = LogLevel::kOff;
  e.script.vars.table.assign(2100, 0);
  InitWindowTable(e);
  MonitorPanels panels(e);
  host->SetMonitorSource(&panels);

  std::vector<uint8_t> white(640 * 480 * 3, 0xFF);
  host->Present(SurfaceView{white.data(), 640, 480, 640 * 3, 24, nullptr});
  SDL_Renderer* r = host->main_renderer();
  // Reads one pixel back from the renderer as 0xRRGGBB; the mask drops the unused top byte.
  auto pixel = [&](int x, int y) {
    Uint32 p = 0;
    SDL_Rect rect{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_RGB888, &p, 4), 0) << SDL_GetError();
    return p & 0xFFFFFFu;
  };
  // Each panel's title bar, where the next one (placed further down and
  // right) does not cover it.
  auto title = [&](int id) { return pixel(18 + 28 * id, 20 + 28 * id); };

  host->FlushFrame();
  // Sample points step 28 pixels both ways: monitor 2 is read at (74, 76).
  for (int id = 0; id < kMonitorCount; ++id) EXPECT_EQ(title(id), 0xFFFFFFu) << id;

  DebugLogAppend(e, "hello");
  for (int id = 0; id < kMonitorCount; ++id) OpenMonitor(e, id);
  host->FlushFrame();
  host->FlushFrame();
  for (int id = 0; id < kMonitorCount; ++id) EXPECT_NE(title(id), 0xFFFFFFu) << MonitorName(id);

  for (int id = 0; id < kMonitorCount; ++id) CloseMonitor(e, id);
  host->FlushFrame();
  for (int id = 0; id < kMonitorCount; ++id) EXPECT_EQ(title(id), 0xFFFFFFu) << id;
  // The panels are local to this test while the host belongs to the fixture, so the host must let
  // go of them before they are destroyed.
  host->SetMonitorSource(nullptr);
}
