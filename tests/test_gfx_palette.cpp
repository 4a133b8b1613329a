/*
 * Follows colours from the base table, through the level in script variable 1000, to the current
 * table and the screen. SetPaletteEntry changes one entry at the present level, ApplyPaletteLevel
 * recomputes the fading range, and ApplyPalette makes 8-bit windows show the result.
 * PaletteFadeStep moves variable 1000 towards variable 1003 by the amount in variable 1004. Each
 * test builds its own engine, so no level or entry carries over.
 */
#include <gtest/gtest.h>

#include "test_gfx_fixture.h"

TEST(GfxPalette, StartTablesAndLevelIdentity) {
  GfxEngine g;
  PaletteState& p = g.e.graphics.palette;
  EXPECT_EQ(p.base[7], 0xc0c0c0u);
  EXPECT_EQ(p.base[249], 0xff0000u);
  EXPECT_EQ(p.base[255], 0xffffffu);
  EXPECT_EQ(p.game[100].flags, kPcReserved);
  EXPECT_EQ(p.game[5].flags, 0);
  EXPECT_EQ(p.fade_flags[9], 0);
  EXPECT_EQ(p.fade_flags[10], 1);
  uint32_t seed = 11;
  for (int i = 0; i < 256; ++i) {
    seed = seed * 1103515245u + 12345u;
    p.fade_flags[i] = 1;
    SetPaletteEntry(g.e, i, seed >> 8);
  }
  // Levels 255 and 256 must both give the base colours back exactly, with no rounding loss at 255.
  for (int level : {255, 256}) {
    g.e.script.vars.table[1000] = level;
    ApplyPaletteLevel(g.e);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(p.current[i], p.base[i]) << level << " entry " << i;
  }
  SetPaletteEntry(g.e, 256, 0x123456);  // ignored
  SetPaletteEntry(g.e, -1, 0x123456);
}

TEST(GfxPalette, LevelZeroBlackensOnlyTheFadingEntries) {
  GfxEngine g;
  PaletteState& p = g.e.graphics.palette;
  for (int i = 0; i < 256; ++i) {
    p.fade_flags[i] = 1;
    SetPaletteEntry(g.e, i, 0x8090a0);
  }
  g.e.script.vars.table[1000] = 0;
  ApplyPaletteLevel(g.e);
  for (int i = 0; i < 256; ++i) {
    // Every flag was set to 1 above, so the limits 10 and 245 come from ApplyPaletteLevel, not
    // from fade_flags.
    bool fading = i >= 10 && i <= 245;
    ASSERT_EQ(p.current[i], fading ? 0u : 0x8090a0u) << i;
  }
  // Level 511 reaches the high colour (white by default) within one step.
  g.e.script.vars.table[1000] = 511;
  ApplyPaletteLevel(g.e);
  EXPECT_GE(p.current[100] & 0xff, 0xfeu);
  // Entry 5 with its flag forced follows the level when set, not afterwards.
  g.e.script.vars.table[1000] = 0;
  SetPaletteEntry(g.e, 5, 0x808080);
  EXPECT_EQ(p.current[5], 0u);
  g.e.script.vars.table[1000] = 256;
  ApplyPaletteLevel(g.e);
  EXPECT_EQ(p.current[5], 0u);
}

TEST(GfxPalette, FadeReachesTargetInSixteenTicks) {
  // The sign of the step gives no direction: with 16 and -16 alike the level falls from 256 by 16
  // a tick and is 0 after tick 16.
  for (int32_t step : {16, -16}) {
    GfxEngine g;
    auto& v = g.e.script.vars.table;
    v[1000] = 256;
    v[1003] = 0;
    v[1004] = step;
    SetPaletteEntry(g.e, 50, 0xffffff);
    uint64_t applies = g.e.graphics.palette.apply_count;
    for (int tick = 1; tick <= 16; ++tick) {
      EXPECT_FALSE(PaletteFadeDone(g.e));
      PaletteFadeStep(g.e);
      EXPECT_EQ(v[1000], 256 - 16 * tick);
    }
    EXPECT_TRUE(PaletteFadeDone(g.e));
    EXPECT_EQ(g.e.graphics.palette.current[50], 0u);
    EXPECT_EQ(g.e.graphics.palette.apply_count, applies + 16);
    // Once the target is reached, a further step must not apply the palette again.
    PaletteFadeStep(g.e);
    EXPECT_EQ(g.e.graphics.palette.apply_count, applies + 16);
  }
  // A step larger than the distance stops at the target.
  GfxEngine g;
  auto& v = g.e.script.vars.table;
  v[1000] = 100;
  v[1003] = 110;
  v[1004] = 64;
  // 100 + 64 would be 164, past the target 110.
  PaletteFadeStep(g.e);
  EXPECT_EQ(v[1000], 110);
}

// An applied palette reloads the colour table of 8-bit surfaces and shows
// their real windows again.
TEST(GfxPalette, ApplyRefreshesEightBitWindows) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 1, 8, 8, 4, 4, 8));
  Cls(g.e, 0, 100, ColourForm::kIndex, {1, {0, 0, 4, 4}}, Refresh::kYes);
  EXPECT_EQ(g.Screen(9, 9), 0u);
  SetPaletteEntry(g.e, 100, 0x102030);
  EXPECT_EQ(g.Screen(9, 9), 0u);  // not realised yet
  ApplyPalette(g.e);
  EXPECT_EQ(g.Screen(9, 9), 0x102030u);
}

TEST(GfxPalette, PaletteWindowToggles) {
  GfxEngine g(400, 600);
  EXPECT_TRUE(TogglePaletteWindow(g.e));
  ASSERT_TRUE(WindowInUse(g.e, kPaletteWindow));
  // Cells are 10 pixels square, 16 to a row: x 15 is column 1 and y 25 is row 2, hence index 33.
  EXPECT_EQ(*g.Px(kPaletteWindow, 15, 25), 2 * 16 + 1);
  EXPECT_EQ(g.Screen(240, 400), g.e.graphics.palette.current[0]);
  EXPECT_EQ(g.Screen(240 + 159, 400 + 159), 0xffffffu);
  ASSERT_TRUE(MoveSubWin(g.e, kPaletteWindow, 10, 20));
  EXPECT_TRUE(TogglePaletteWindow(g.e));
  EXPECT_FALSE(WindowInUse(g.e, kPaletteWindow));
  // Closing the window stores the place it was moved to.
  EXPECT_EQ(g.e.graphics.palette.window_x, 10);
  EXPECT_EQ(g.e.graphics.palette.window_y, 20);
}
