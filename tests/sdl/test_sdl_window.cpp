#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "sdl/sdl_fixture.h"

TEST_F(SdlHostTest, WindowCaptionIsUtf8OfTheCp932Caption) {
  ASSERT_TRUE(host->CreateMainWindow(Utf8ToCp932("恋の物語 ～第二章～"), 640, 480));
  EXPECT_TRUE(host->HasMainWindow());
  ASSERT_NE(host->main_window(), nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(host->main_window()), "恋の物語 ～第二章～");
  int w = 0, h = 0;
  host->GetClientSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_TRUE(SDL_GetWindowFlags(host->main_window()) & SDL_WINDOW_RESIZABLE);
  host->SetClientSize(960, 720);
  host->GetClientSize(&w, &h);
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 720);
  FrameMetrics m = host->GetFrameMetrics();
  // The classic desktop's frame, the same as headless, whatever the theme.
  const int got[] = {m.cx_frame,  m.cy_frame,  m.cx_dlgframe, m.cy_dlgframe,
                     m.cx_border, m.cy_border, m.cy_caption,  m.cy_menu};
  const int classic[] = {4, 4, 3, 3, 1, 1, 19, 19};
  for (size_t i = 0; i < std::size(got); ++i) EXPECT_EQ(got[i], classic[i]) << "metric " << i;
  EXPECT_GT(m.cx_fullscreen, 0);
  EXPECT_GT(m.cy_fullscreen, 0);
}

// The picture reaches the window through its colour table (8-bit) or as BGR
// (24-bit), scaled up with hard pixel edges at a whole scale.
TEST_F(SdlHostTest, PresentShowsEightAndTwentyFourBitPictures) {
  ASSERT_TRUE(OpenWindow(64, 64));
  SDL_Renderer* r = host->main_renderer();
  auto pixel = [&](int x, int y) {
    Uint32 p = 0;
    SDL_Rect rect{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_RGB888, &p, 4), 0) << SDL_GetError();
    return p & 0xFFFFFFu;
  };

  const uint8_t indices[] = {1, 2, 0, 0, 3, 4, 0, 0};  // 2x2, stride 4
  uint32_t colours[256] = {};
  colours[1] = 0xFF0000;
  colours[2] = 0x00FF00;
  colours[3] = 0x0000FF;
  colours[4] = 0x123456;
  SurfaceView v8{indices, 2, 2, 4, 8, colours};
  host->Present(v8);
  host->FlushFrame();
  EXPECT_EQ(pixel(5, 5), 0xFF0000u);
  EXPECT_EQ(pixel(31, 31), 0xFF0000u);
  EXPECT_EQ(pixel(32, 5), 0x00FF00u);
  EXPECT_EQ(pixel(5, 60), 0x0000FFu);
  EXPECT_EQ(pixel(60, 60), 0x123456u);

  const uint8_t bgr[] = {0x30, 0x20, 0x10, 0xFF, 0xFF, 0xFF};  // 2x1, blue first
  SurfaceView v24{bgr, 2, 1, 6, 24, nullptr};
  host->Present(v24);
  host->FlushFrame();
  EXPECT_EQ(pixel(10, 32), 0x102030u);
  EXPECT_EQ(pixel(40, 32), 0xFFFFFFu);
  // Fit keeps the picture's own aspect: a 2x1 picture in the 64x64 window
  // is a band across its middle, black above and below.
  EXPECT_EQ(pixel(10, 2), 0u);
  EXPECT_EQ(pixel(10, 17), 0x102030u);

  // Views that would be read beyond their rows are refused; the old picture stays.
  SurfaceView bad{bgr, 4, 1, 6, 24, nullptr};
  host->Present(bad);
  SurfaceView odd{bgr, 2, 1, 6, 16, nullptr};
  host->Present(odd);
  host->FlushFrame();
  EXPECT_EQ(pixel(10, 32), 0x102030u);
}

TEST_F(SdlHostTest, MousePositionsAreInClientCoordinates) {
  // The engine divides by its zoom: a 320x240 picture shown in the 640x480
  // client size it set reports client points, not picture points.
  ASSERT_TRUE(OpenWindow(640, 480));
  std::vector<uint8_t> bits(320 * 240, 0);
  host->Present(SurfaceView{bits.data(), 320, 240, 320, 8, nullptr});
  SDL_Event ev{};
  ev.type = SDL_MOUSEBUTTONDOWN;
  ev.button.windowID = WindowId();
  ev.button.button = SDL_BUTTON_RIGHT;
  ev.button.x = 101;
  ev.button.y = 50;
  SDL_PushEvent(&ev);
  HostEvent out;
  ASSERT_TRUE(host->TakeEvent(HostEventKind::kMouseDown, HostEventKind::kMouseDown, true, &out));
  EXPECT_EQ(out.code, kMouseRight);
  EXPECT_EQ(out.x, 101);
  EXPECT_EQ(out.y, 50);

  // Letterboxing (a window larger than the client size, in full screen) is
  // covered with the presenter's tests.
}

TEST_F(SdlHostTest, WindowEventsBecomeHostEvents) {
  ASSERT_TRUE(OpenWindow());
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
  PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
  PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);  // no news
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  // Closing asks the script; the window stays.
  std::vector<HostEventKind> kinds;
  std::vector<HostEvent> resizes;
  FnClient client([&](const HostEvent& e) {
    if (e.kind == HostEventKind::kPaint) return;
    kinds.push_back(e.kind);
    if (e.kind == HostEventKind::kResize) resizes.push_back(e);
    if (e.kind == HostEventKind::kFocusIn) host->PostQuit(0);
  });
  EXPECT_EQ(host->RunMessageLoop(client), 0);
  std::vector<HostEventKind> want = {HostEventKind::kClose, HostEventKind::kMaximize, HostEventKind::kResize,
                                     HostEventKind::kFocusOut, HostEventKind::kFocusIn};
  EXPECT_EQ(kinds, want);
  ASSERT_EQ(resizes.size(), 1u);
  EXPECT_EQ(resizes[0].x, 800);
  EXPECT_EQ(resizes[0].y, 600);
  EXPECT_TRUE(host->HasMainWindow());
}

// Without a display the player falls back to headless: no host, no crash.
TEST(SdlHostCreate, NoDisplayGivesNoHost) {
  const char* was = SDL_getenv("SDL_VIDEODRIVER");
  std::string saved = was ? was : "";
  SDL_setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  Logger log;
  log.stderr_level = LogLevel::kOff;
  EXPECT_EQ(CreateSdlHost(&log), nullptr);
  EXPECT_NE(log.last.find("no display"), std::string::npos) << log.last;
  if (was)
    SDL_setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
}
