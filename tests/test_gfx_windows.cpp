#include <gtest/gtest.h>

#include <vector>

#include "test_gfx_fixture.h"
#include "text/page_wait.h"
#include "text/text_area.h"

TEST(GfxWindows, SurfaceLayout) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 13, 5, 24));
  SubWin& w = g.e.graphics.windows[1];
  EXPECT_EQ(w.padded_width, 16);
  EXPECT_EQ(w.stride, 48);
  EXPECT_EQ(w.rows, 5);
  EXPECT_EQ(w.color, 24u);
  EXPECT_EQ(g.Px(1, 12, 1) - g.S(1).pixels.get(), 48 + 36);
  EXPECT_EQ(w.movable, 1);
  EXPECT_EQ(w.drag_left, -1);
  EXPECT_EQ(g.e.graphics.windows[0].drag_left, 0);
  EXPECT_NE(w.bitmap, 0u);
  // Sizes outside 1..16384 and other depths fail through the retry box.
  g.t.host.boxes.clear();
  SubWin& b = g.e.graphics.windows[3];
  b.width = 20000;
  b.height = 4;
  EXPECT_EQ(CreateDIB(g.e, 3, nullptr, 8), 0);
  b.width = 4;
  EXPECT_EQ(CreateDIB(g.e, 3, nullptr, 16), 0);
  EXPECT_EQ(g.t.host.boxes.size(), 2u);
  EXPECT_FALSE(WindowInUse(g.e, 3));
}

// Stacking read from the composed frame: smaller zorder in front, equal
// zorder keeps the lower number in front, display windows over window 0.
TEST(GfxWindows, StackingOfLayers) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(2, 1, 10, 10, 20, 20, 24, 0));
  ASSERT_TRUE(g.Make(1, 1, 15, 15, 20, 20, 24, 0));
  ASSERT_TRUE(g.Make(3, 1, 0, 0, 20, 20, 24, 5));
  Cls(g.e, 0, 0x0000ff, ColourForm::kColorref, {1, {0, 0, 20, 20}}, Refresh::kYes);  // red
  Cls(g.e, 0, 0x00ff00, ColourForm::kColorref, {2, {0, 0, 20, 20}}, Refresh::kYes);  // green
  Cls(g.e, 0, 0xff0000, ColourForm::kColorref, {3, {0, 0, 20, 20}}, Refresh::kYes);  // blue
  Cls(g.e, 0, 255, ColourForm::kIndex, {0, {0, 0, 64, 48}}, Refresh::kYes);          // main window white
  EXPECT_EQ(g.Screen(16, 16), 0xff0000u);                                            // window 1 over window 2
  EXPECT_EQ(g.Screen(12, 12), 0x00ff00u);                                            // window 2 over window 3
  EXPECT_EQ(g.Screen(2, 2), 0x0000ffu);                                              // window 3 over the main window
  EXPECT_EQ(g.Screen(50, 40), 0xffffffu);
  int32_t lx = 0, ly = 0;
  EXPECT_EQ(WindowAtPoint(g.e, 16, 16, &lx, &ly), 1);
  EXPECT_EQ(lx, 1);
  EXPECT_EQ(WindowAtPoint(g.e, 12, 12, &lx, &ly), 2);
  EXPECT_EQ(WindowAtPoint(g.e, 50, 40, &lx, &ly), 0);
  EXPECT_EQ(lx, 50);
  // Memory surfaces are never shown.
  ASSERT_TRUE(g.Make(4, 0, 0, 0, 64, 48, 24));
  Cls(g.e, 0, 0x123456, ColourForm::kColorref, {4, {0, 0, 64, 48}}, Refresh::kYes);
  EXPECT_EQ(g.Screen(50, 40), 0xffffffu);
  // Going away exposes what lies below, painted from its surface.
  destroy_window(g.e, 1);
  EXPECT_EQ(g.Screen(25, 25), 0x00ff00u);
  EXPECT_EQ(g.Screen(32, 32), 0xffffffu);
  EXPECT_EQ(g.e.graphics.stack_count, 2);
}

// Every restack shows each real window it places, so a hidden window comes
// back with the next creation or destruction of another window.
TEST(GfxWindows, RestackShowsAHiddenWindowAgain) {
  struct Case {
    const char* what;
    void (*restack)(GfxEngine&);
  } cases[] = {
      {"create_window", [](GfxEngine& g) { ASSERT_TRUE(g.Make(3, 1, 50, 30, 8, 8, 24)); }},
      {"create a memory surface", [](GfxEngine& g) { ASSERT_TRUE(g.Make(4, 0, 0, 0, 8, 8, 24)); }},
      {"destroy_window", [](GfxEngine& g) { destroy_window(g.e, 2); }},
  };
  for (const Case& c : cases) {
    GfxEngine g;
    ASSERT_TRUE(g.Make(1, 1, 4, 4, 10, 10, 24));
    ASSERT_TRUE(g.Make(2, 1, 40, 30, 8, 8, 24));
    Cls(g.e, 0, 0x0000ff, ColourForm::kColorref, {1, {0, 0, 10, 10}}, Refresh::kYes);
    Cls(g.e, 0, 255, ColourForm::kIndex, {0, {0, 0, 64, 48}}, Refresh::kYes);
    ASSERT_EQ(g.Screen(6, 6), 0xff0000u);
    ASSERT_TRUE(ShowSubWin(g.e, 1, false));
    ASSERT_EQ(g.Screen(6, 6), 0xffffffu) << c.what;
    c.restack(g);
    EXPECT_EQ(g.Screen(6, 6), 0xff0000u) << c.what;
    EXPECT_TRUE(g.e.graphics.windows[1].layer.visible) << c.what;
  }
}

TEST(GfxWindows, QuietDrawingShowsOnRefresh) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 1, 4, 4, 8, 8, 24));
  Cls(g.e, 0, 0xffffff, ColourForm::kColorref, {1, {0, 0, 8, 8}}, Refresh::kNo);
  EXPECT_EQ(g.Screen(5, 5), 0u);
  RefreshRect(g.e, {1, {0, 0, 2, 2}});
  EXPECT_EQ(g.Screen(5, 5), 0xffffffu);
  EXPECT_EQ(g.Screen(7, 7), 0u);
  // ShowRectOn draws on the screen only.
  ASSERT_TRUE(g.Make(2, 0, 0, 0, 8, 8, 24));
  Cls(g.e, 0, 0x0000ff, ColourForm::kColorref, {2, {0, 0, 8, 8}}, Refresh::kNo);
  ShowRectOn(g.e, {2, {0, 0, 2, 2}}, {0, 30, 30});
  EXPECT_EQ(g.Screen(31, 31), 0xff0000u);
  EXPECT_EQ(*g.Px(0, 31, 31), 0);
  // A memory surface's refresh lands on the main window.
  RefreshRect(g.e, {2, {20, 20, 5, 1}});
  EXPECT_EQ(g.Screen(7, 20), 0u);
  RefreshRect(g.e, {2, {0, 6, 2, 1}});
  EXPECT_EQ(g.Screen(0, 6), 0xff0000u);
  // Only dirty parts are recomposed.
  ComposeFrame(g.e);
  uint64_t before = g.e.graphics.screen.composed_pixels;
  RefreshRect(g.e, {1, {0, 0, 3, 3}});
  ComposeFrame(g.e);
  EXPECT_EQ(g.e.graphics.screen.composed_pixels - before, 9u);
  // The host gets the composed canvas.
  PresentFrame(g.e);
  ASSERT_EQ(g.t.host.frame_w, 64);
  ASSERT_EQ(g.t.host.frame_h, 48);
  EXPECT_EQ(g.t.host.frame[(31 * 64 + 31) * 3 + 2], 0xff);
}

TEST(GfxWindows, ChangeWindowKeepsPixelsAndPosition) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(5, 0, 40, 30, 12, 10, 24));
  SubWin& w = g.e.graphics.windows[5];
  g.Noise(5, 77);
  std::vector<uint8_t> pixels(g.S(5).pixels.get(), g.S(5).pixels.get() + g.S(5).size);
  w.back_color = 9;
  w.movable = 0;
  w.back_mode = 1;
  w.cursor_x = 3;
  ASSERT_EQ(change_window(g.e, 5, 1), 1);
  EXPECT_EQ(w.type, 1u);
  EXPECT_EQ(w.layer.x, 40);
  EXPECT_EQ(w.layer.y, 30);
  EXPECT_EQ(w.back_color, 0);
  EXPECT_EQ(w.movable, 1);
  EXPECT_EQ(w.back_mode, 1);
  EXPECT_EQ(w.cursor_x, 3);
  for (int y = 0; y < 10; ++y) ASSERT_EQ(std::memcmp(g.Px(5, 0, y), pixels.data() + y * w.stride, 36), 0);
  const uint8_t* p = g.Px(5, 2, 3);
  EXPECT_EQ(g.Screen(42, 33), p[0] | (p[1] << 8) | (p[2] << 16));
  EXPECT_FALSE(WindowInUse(g.e, kScratchWindow));
  // And back: a memory surface at the same place.
  ASSERT_EQ(change_window(g.e, 5, 0), 1);
  EXPECT_EQ(w.type, 0u);
  EXPECT_EQ(w.locate_x, 40);
  EXPECT_EQ(w.locate_y, 30);
  EXPECT_EQ(std::memcmp(g.Px(5, 0, 9), pixels.data() + 9 * w.stride, 36), 0);
  EXPECT_EQ(g.e.graphics.stack_count, 0);
}

// Window 0 is the main window: re-creating it replaces its surface, and
// destroying or converting it never takes the main window away.
TEST(GfxWindows, MainWindowSurvives) {
  GfxEngine g;
  ASSERT_TRUE(create_window(g.e, 0, 0, 0, 0, 0, 32, 16, 0, 0));
  EXPECT_EQ(g.S(0).width, 32);
  EXPECT_EQ(ComposeFrame(g.e).width, 32);
  EXPECT_EQ(change_window(g.e, 0, 0), 1);
  destroy_window(g.e, 0);
  EXPECT_FALSE(WindowInUse(g.e, 0));
  Cls(g.e, 0, 1, ColourForm::kIndex, {0, {0, 0, 10, 10}}, Refresh::kYes);  // nothing to draw on
  EXPECT_EQ(g.e.graphics.windows[0].layer.id, g.e.graphics.main_hwnd);
  ASSERT_TRUE(CreateMainSurface(g.e, 20, 10));
  EXPECT_EQ(ComposeFrame(g.e).width, 20);
}

TEST(GfxWindows, FieldsByIndexAndSwappedSurfaces) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 13, 5, 24));
  ASSERT_TRUE(g.Make(2, 0, 0, 0, 300, 200, 8));
  int32_t v = 0;
  ASSERT_TRUE(GetWindowField(g.e, 1, 40, &v));
  EXPECT_EQ(v, 48);
  ASSERT_TRUE(GetWindowField(g.e, 1, 39, &v));
  EXPECT_EQ(v, 24);
  ASSERT_TRUE(GetWindowField(g.e, 1, 4, &v));
  EXPECT_EQ(v, 16);
  ASSERT_TRUE(GetWindowField(g.e, 1, 36, &v));
  EXPECT_NE(v, 0);
  EXPECT_TRUE(SetWindowField(g.e, 1, 36, 0));  // stored only: drawing keeps its surface
  GetWindowField(g.e, 1, 36, &v);
  EXPECT_EQ(v, 0);
  SetWindowField(g.e, 1, 38, 0x12345678);
  GetWindowField(g.e, 1, 38, &v);
  EXPECT_EQ(v, 0x5678);
  EXPECT_FALSE(GetWindowField(g.e, 1, 42, &v));
  EXPECT_FALSE(SetWindowField(g.e, 261, 0, 1));
  // Fields that lie about the size or a surface swapped in from a bigger
  // window never make a blit leave the real allocation.
  SetWindowField(g.e, 1, 2, 100000);
  SetWindowField(g.e, 1, 40, 100000);
  SwapSurfaces(g.e, 1, 2);
  Cls(g.e, 0, 3, ColourForm::kIndex, {2, {0, 0, 300, 200}}, Refresh::kYes);
  CopyRect(g.e, 0, -1, ColourForm::kIndex, {1, {0, 0, 300, 200}}, {2, 0, 0}, Refresh::kYes);
  EXPECT_EQ(g.S(1).width, 300);
  EXPECT_EQ(*g.Px(1, 299, 199), 0);
  EXPECT_EQ(g.Px(2, 12, 4)[0], g.e.graphics.palette.base[0] & 0xff);
}

TEST(GfxWindows, ZoomModes) {
  GfxEngine g;
  GraphicsState& s = g.e.graphics;
  ASSERT_TRUE(SetZoom(g.e, 150, 100));
  EXPECT_EQ(s.zoom_x.mode, 2);
  EXPECT_EQ(s.zoom_x.cycle, 2);
  EXPECT_EQ(s.zoom_y.mode, 0);
  ASSERT_TRUE(SetZoom(g.e, 200, 300));
  EXPECT_EQ(s.zoom_x.factor, 2);
  EXPECT_EQ(s.zoom_y.factor, 3);
  EXPECT_EQ(s.zoom_y.mode, 1);
  EXPECT_EQ(g.e.graphics.windows[0].zoomed_width, 128);
  EXPECT_FALSE(SetZoom(g.e, 99, 100));
  EXPECT_FALSE(SetZoom(g.e, 150, 99));
  EXPECT_EQ(s.zoom_x.percent, 200);
  EXPECT_EQ(s.zoom_y.percent, 300);
}

TEST(GfxWindows, UserGlyphStripAndTextBackground) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 40, 32, 24));
  g.Put24(1, 0, 0, 0, 0, 1);    // cell 0, top-left: any byte counts
  g.Put24(1, 31, 15, 9, 0, 0);  // cell 1, bottom-right
  g.Put24(1, 32, 0, 1, 1, 1);   // cell 2 starts at x 32 (32 + 16 >= 40 ends the row after it)
  g.Put24(1, 3, 17, 5, 5, 5);   // cell 3 is on the second band
  MakeUserGlyphs(g.e, 1);
  const UserGlyphs& u = g.e.text.glyphs;
  EXPECT_TRUE(u.flag);
  EXPECT_EQ(u.strip[0][0], 0x80);
  EXPECT_EQ(u.strip[15][3], 0x01);
  EXPECT_EQ(u.strip[0][4], 0x80);
  EXPECT_EQ(u.strip[1][6], 0x10);
  // back_mode 2 leaves the area alone; 1 copies from the background window.
  SubWin& w = g.e.graphics.windows[1];
  ASSERT_TRUE(g.Make(2, 0, 0, 0, 40, 32, 24));
  Cls(g.e, 0, 0x00ffffff, ColourForm::kColorref, {2, {0, 0, 40, 32}}, Refresh::kYes);
  SetTextArea(g.e, 1, 0, 0, 4, 4);
  w.back_mode = 2;
  ClearTextArea(g.e, 1);
  EXPECT_EQ(g.Px(1, 0, 0)[2], 1);
  w.back_mode = 1;
  w.back_window = 2;
  w.back_key = -1;
  ClearTextArea(g.e, 1);
  EXPECT_EQ(g.Px(1, 0, 0)[2], 255);
  EXPECT_EQ(g.Px(1, 4, 4)[0], 0);
}

// In vertical writing the area's x is its right edge and lines start at a y;
// clearing covers the rectangle left of that edge, and the end of a full
// page puts the cursor back at the right edge, at the line start.
TEST(GfxWindows, VerticalTextArea) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 40, 32, 8));
  g.e.text.vertical = true;
  SubWin& w = g.e.graphics.windows[1];
  SetTextArea(g.e, 1, 4, 6, 10, 12);
  EXPECT_EQ(
      (std::vector<int32_t>{w.area_x, w.cursor_x, w.line_start, w.area_y, w.cursor_y, w.area_width, w.area_height}),
      (std::vector<int32_t>{14, 14, 6, 6, 6, 10, 12}));
  w.cursor_x = 9;
  w.cursor_y = 11;
  MoveTextArea(g.e, 1, 20, 2);  // keeps the cursor's offset from the origin
  EXPECT_EQ((std::vector<int32_t>{w.area_x, w.cursor_x, w.line_start, w.area_y, w.cursor_y}),
            (std::vector<int32_t>{30, 25, 2, 2, 7}));
  TextHome(g.e, 1);
  EXPECT_EQ((std::vector<int32_t>{w.cursor_x, w.cursor_y, w.line_start}), (std::vector<int32_t>{30, 2, 2}));

  Cls(g.e, 0, 7, ColourForm::kIndex, {1, {0, 0, 40, 32}}, Refresh::kYes);
  w.back_color = 3;
  g.e.text.message.window = 1;
  g.e.text.message.page_full = 1;
  w.cursor_x = 24;
  w.cursor_y = 9;
  w.line_start = 5;
  EndPageWait(g.e);
  for (int x : {19, 20, 29, 30}) {
    EXPECT_EQ(*g.Px(1, x, 2), x >= 20 && x < 30 ? 3 : 7) << x;
    EXPECT_EQ(*g.Px(1, x, 1), 7) << x;
  }
  EXPECT_EQ(*g.Px(1, 25, 13), 3);
  EXPECT_EQ(*g.Px(1, 25, 14), 7);
  EXPECT_EQ(w.cursor_x, 30);
  EXPECT_EQ(w.cursor_y, 5);
  EXPECT_EQ(g.e.text.message.page_full, 0);
}
