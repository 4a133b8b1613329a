// The SDL presenter: where the picture goes for each scale mode, the pointer
// mapped back to surface pixels through the engine's own zoom division, the
// screenshot key, and full screen leaving the game's window size alone.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/blit.h"
#include "graphics/compositor.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "platform/logger.h"
#include "platform/sdl/picture_transform.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_host_impl.h"
#include "runtime/engine.h"
#include "runtime/main_window.h"
#include "runtime/mode_stack.h"
#include "runtime/present.h"
#include "test_present_png.h"

TEST(PlacePicture, EachScaleModeInWindowsOfOtherSizes) {
  struct Case {
    ScaleMode mode;
    int tw, th, pw, ph;
    PictureRect want;
  } cases[] = {
      // Same size: every mode leaves the picture where it is.
      {ScaleMode::kInteger, 640, 480, 640, 480, {0, 0, 640, 480, true}},
      {ScaleMode::kFit, 640, 480, 640, 480, {0, 0, 640, 480, true}},
      {ScaleMode::kStretch, 640, 480, 640, 480, {0, 0, 640, 480, true}},
      // A 1920x1080 screen: integer twice, fit to the height, stretch all.
      {ScaleMode::kInteger, 1920, 1080, 640, 480, {320, 60, 1280, 960, true}},
      {ScaleMode::kFit, 1920, 1080, 640, 480, {240, 0, 1440, 1080, false}},
      {ScaleMode::kStretch, 1920, 1080, 640, 480, {0, 0, 1920, 1080, false}},
      {ScaleMode::kStretch, 1280, 960, 640, 480, {0, 0, 1280, 960, true}},
      // Smaller than one copy: integer falls back to fit.
      {ScaleMode::kInteger, 320, 320, 640, 480, {0, 40, 320, 240, false}},
      {ScaleMode::kStretch, 700, 480, 640, 480, {0, 0, 700, 480, false}},
  };
  for (const Case& c : cases) {
    PictureRect r = PlacePicture(c.tw, c.th, {c.pw, c.ph}, c.mode);
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " " << c.tw << "x" << c.th);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
    EXPECT_EQ(r.whole, c.want.whole);
  }
}

namespace {

// Where the engine's primary-button press landed, as a selection
// (kSelection) is told.
struct Landed {
  int n = -1, x = -1, y = -1, count = 0;
};

class PresentTest : public ::testing::Test {
 protected:
  void Open(ScaleMode mode) {
    log.stderr_level = LogLevel::kOff;
    char tmpl[] = "/tmp/qelbo-shots-XXXXXX";
    const char* d = mkdtemp(tmpl);
    ASSERT_NE(d, nullptr);
    shot_dir = d;
    owned = CreateSdlHost(&log, PresentOptions{mode, shot_dir});
    if (!owned) GTEST_SKIP() << "no SDL video driver";
    host = static_cast<SdlHost*>(owned.get());
  }
  void TearDown() override {
    engine.reset();
    owned.reset();
    std::error_code ec;
    if (!shot_dir.empty()) std::filesystem::remove_all(shot_dir, ec);
  }

  // An engine with a w x h window 0 shown in the host's window at 100 %.
  Engine& StartEngine(int w, int h) {
    engine = std::make_unique<Engine>();
    Engine& e = *engine;
    e.host = host->Services();
    e.log.stderr_level = LogLevel::kOff;
    auto& v = e.script.vars.table;
    v.assign(2000, 0);
    v[1000] = 256;
    v[1003] = 256;
    ResetModes(e);
    e.runtime.window.surface_w = w;
    e.runtime.window.surface_h = h;
    e.runtime.window.stored_w = w;
    e.runtime.window.stored_h = h;
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    EXPECT_TRUE(CreateMainSurface(e, w, h));
    EXPECT_TRUE(host->CreateMainWindow("present", w, h));
    host->ShowMainWindow();
    landed = Landed{};
    e.hooks.select_mouse = [this](Engine&, int32_t what, int32_t n, int32_t x, int32_t y) {
      if (what == 1) landed = {n, x, y, landed.count + 1};
    };
    EXPECT_TRUE(PushMode(e, RunModeId::kSelection));
    return e;
  }

  // Hands the engine every host event queued so far (as the loop would).
  void Deliver(Engine& e) {
    SDL_PumpEvents();
    HostEvent ev;
    while (host->TakeEvent(HostEventKind::kNone, HostEventKind::kDestroy, true, &ev)) MainWndProc(e, ev);
  }

  void Click(int wx, int wy) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.windowID = SDL_GetWindowID(host->main_window());
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = wx;
    ev.button.y = wy;
    SDL_PushEvent(&ev);
    ev.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&ev);
  }

  void PushKey(SDL_Scancode sc, bool down, Uint16 mod = 0) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.windowID = SDL_GetWindowID(host->main_window());
    ev.key.keysym.scancode = sc;
    ev.key.keysym.mod = mod;
    SDL_PushEvent(&ev);
  }

  Logger log;
  std::string shot_dir;
  std::unique_ptr<Host> owned;
  SdlHost* host = nullptr;
  std::unique_ptr<Engine> engine;
  Landed landed;
};

}  // namespace

TEST_F(PresentTest, ClicksLandOnTheSurfacePixelUnderThePointer) {
  for (ScaleMode mode : {ScaleMode::kFit, ScaleMode::kInteger, ScaleMode::kStretch}) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
    engine.reset();
    owned.reset();
    Open(mode);
    if (!host) return;
    Engine& e = StartEngine(320, 240);
    // The player drags the window to 481x361: the runtime snaps it to 150 %
    // and sets the zoom, the host takes 480x360 as the client size and the
    // window keeps the player's size.
    SDL_SetWindowSize(host->main_window(), 481, 361);
    Deliver(e);
    ASSERT_EQ(e.runtime.window.zoom_x, 150);
    ASSERT_EQ(e.runtime.window.zoom_y, 150);
    ASSERT_EQ(e.graphics.zoom_x.percent, 150);
    int cw = 0, ch = 0;
    host->GetClientSize(&cw, &ch);
    ASSERT_EQ(cw, 480);
    ASSERT_EQ(ch, 360);

    // Client (300, 150) at 150 % is surface pixel (200, 100): divided once.
    PictureRect in = host->PictureInWindow();
    Click(in.x + (300 * in.w + 479) / 480, in.y + (150 * in.h + 359) / 360);
    Deliver(e);
    EXPECT_EQ(landed.count, 1);
    EXPECT_EQ(landed.n, 0);
    EXPECT_EQ(landed.x, 200);
    EXPECT_EQ(landed.y, 100);

    // Full screen: the client picture is placed by the scale mode in a window
    // of the desktop's size; the same client point is the same pixel.
    host->ToggleFullscreen();
    if (!host->fullscreen()) continue;
    Deliver(e);
    EXPECT_EQ(e.runtime.window.zoom_x, 150) << "the game is not told about full screen";
    int ww = 0, wh = 0;
    SDL_GetWindowSize(host->main_window(), &ww, &wh);
    PictureRect r = host->PictureInWindow();
    bool placed = mode == ScaleMode::kStretch   ? r.x == 0 && r.y == 0 && r.w == ww && r.h == wh
                  : mode == ScaleMode::kInteger ? r.w % 480 == 0 && r.h % 360 == 0 && r.w / 480 == r.h / 360
                                                : r.w == ww || r.h == wh;
    EXPECT_TRUE(placed) << r.x << "," << r.y << " " << r.w << "x" << r.h << " in " << ww << "x" << wh;
    Click(r.x + (300 * r.w + 479) / 480, r.y + (150 * r.h + 359) / 360);
    Deliver(e);
    EXPECT_EQ(landed.count, 2);
    EXPECT_EQ(landed.x, 200);
    EXPECT_EQ(landed.y, 100);
    // A click on a black band is off the surface: no press at all.
    if (r.x > 0) {
      Click(r.x - 1, r.y + 10);
      Deliver(e);
      EXPECT_EQ(landed.count, 2);
    }
  }
}

TEST_F(PresentTest, AResizedWindowKeepsItsSizeAndThePictureItsShape) {
  struct Case {
    ScaleMode mode;
    int ww, wh;
    PictureRect want;
    int zoom;  // what the engine makes of the size
  } cases[] = {
      // 1000x600 for a 320x240 game: fit letterboxes at 4:3, integer shows
      // twice the game, stretch fills the window.
      {ScaleMode::kFit, 1000, 600, {100, 0, 800, 600}, 311},
      {ScaleMode::kInteger, 1000, 600, {180, 60, 640, 480}, 311},
      {ScaleMode::kStretch, 1000, 600, {0, 0, 1000, 600}, 311},
      // Smaller than the game: the picture shrinks, the game stays at 100 %.
      {ScaleMode::kFit, 200, 100, {33, 0, 133, 100}, 100},
      {ScaleMode::kInteger, 160, 240, {0, 60, 160, 120}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " " << c.ww << "x" << c.wh);
    engine.reset();
    owned.reset();
    Open(c.mode);
    if (!host) return;
    Engine& e = StartEngine(320, 240);
    PresentAfterStep(e);
    host->FlushFrame();
    SDL_SetWindowSize(host->main_window(), c.ww, c.wh);
    Deliver(e);
    EXPECT_EQ(e.runtime.window.zoom_x, c.zoom);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(host->main_window(), &ww, &wh);
    EXPECT_EQ(ww, c.ww) << "the window keeps the player's size";
    EXPECT_EQ(wh, c.wh);
    PictureRect r = host->PictureInWindow();
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
    // The middle of the picture is the middle of the surface.
    Click(r.x + r.w / 2, r.y + r.h / 2);
    Deliver(e);
    EXPECT_EQ(landed.count, 1);
    EXPECT_NEAR(landed.x, 160, 2);
    EXPECT_NEAR(landed.y, 120, 2);
  }
}

TEST_F(PresentTest, ScreenshotKeyWritesTheComposedPictureOnly) {
  Open(ScaleMode::kFit);
  if (!host) return;
  Engine& e = StartEngine(64, 48);
  // Window 0 red, a 24-bit display window over it half green, half blue.
  SetPaletteEntry(e, 50, 0xFF0000);
  ApplyPalette(e);
  ASSERT_EQ(Cls(e, 0, 50, ColourForm::kIndex, {0, {0, 0, 64, 48}}, Refresh::kYes), 0);
  ASSERT_TRUE(create_window(e, 1, 1, 0, 8, 4, 16, 8, 0, 0));
  ASSERT_TRUE(CreateDIB(e, 1, e.graphics.palette.current, 24));
  ASSERT_EQ(Cls(e, 0, 0x00FF00, ColourForm::kColorref, {1, {0, 0, 8, 8}}, Refresh::kYes), 0);
  ASSERT_EQ(Cls(e, 0, 0xFF0000, ColourForm::kColorref, {1, {8, 0, 8, 8}}, Refresh::kYes), 0);
  PresentAfterStep(e);

  PushKey(SDL_SCANCODE_F12, true);
  PushKey(SDL_SCANCODE_F12, false);
  PushKey(SDL_SCANCODE_A, true);
  SDL_PumpEvents();
  HostEvent ev;
  ASSERT_TRUE(host->TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyUp, true, &ev));
  EXPECT_EQ(ev.code, 'A') << "F12 is the player's, not the game's";
  EXPECT_FALSE(host->TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyUp, true, &ev));

  std::vector<std::string> shots;
  for (const auto& f : std::filesystem::directory_iterator(shot_dir)) shots.push_back(f.path().string());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(log.last.find(shots[0]), std::string::npos) << "the log says where: " << log.last;
  std::string headless_path = shot_dir + "/composed.png";
  std::string why;
  ASSERT_TRUE(WriteScreenshot(e, headless_path, &why)) << why;

  PngPicture shown, composed;
  ASSERT_TRUE(ReadPng(shots[0], &shown, &why)) << why;
  ASSERT_TRUE(ReadPng(headless_path, &composed, &why)) << why;
  ASSERT_EQ(shown.width, 64);
  ASSERT_EQ(shown.height, 48);
  EXPECT_EQ(shown.bgr, composed.bgr) << "the presenter shows the headless screenshot byte for byte";
  EXPECT_EQ(shown.At(0, 0), 0xFF0000u);
  EXPECT_EQ(shown.At(8, 4), 0x00FF00u);
  EXPECT_EQ(shown.At(23, 11), 0x0000FFu);
  EXPECT_EQ(shown.At(24, 11), 0xFF0000u);

  // A second shot in the same second gets a name of its own.
  std::string second;
  ASSERT_TRUE(host->SaveScreenshot(&second));
  EXPECT_NE(second, shots[0]);
  // A save directory that does not exist yet is made: the shot goes where
  // the log says, not into the current directory.
  host->SetScreenshotDir(shot_dir + "/saves/game-1");
  std::string third;
  ASSERT_TRUE(host->SaveScreenshot(&third));
  EXPECT_EQ(third.rfind(shot_dir + "/saves/game-1/qelbo-", 0), 0u) << third;
  EXPECT_TRUE(std::filesystem::exists(third));
}

TEST_F(PresentTest, FullScreenKeepsTheGameWindowSize) {
  Open(ScaleMode::kFit);
  if (!host) return;
  Engine& e = StartEngine(320, 240);
  PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  PushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  SDL_PumpEvents();
  HostEvent ev;
  EXPECT_FALSE(host->TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyUp, true, &ev))
      << "Alt+Enter is not a Return for the game";
  if (!host->fullscreen()) GTEST_SKIP() << "the video driver has no full screen";
  // Whatever size the desktop gives the window, the game is not told.
  SDL_SetWindowSize(host->main_window(), 1000, 700);
  SDL_PumpEvents();
  EXPECT_FALSE(host->TakeEvent(HostEventKind::kResize, HostEventKind::kResize, true, &ev));
  int w = 0, h = 0;
  host->GetClientSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  EXPECT_EQ(e.runtime.window.stored_w, 320);
  host->ToggleFullscreen();
  EXPECT_FALSE(host->fullscreen());
}
