// The graphics commands as scripts use them, through the assembler.
#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "runtime/mode_stack.h"
#include "script_harness.h"

namespace {

// Loads a script and builds the graphics state its commands need, without running any of it. Load
// comes first, so a source that fails returns false before any setup; a main surface that cannot
// be created also gives false.
struct GfxScript : ScriptRun {
  bool Start(std::string_view source) {
    if (!Load(source)) return false;
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    RegisterTransitionModes(e);
    return CreateMainSurface(e, 64, 48) == 1;
  }
};

}  // namespace

TEST(GfxCommands, ConsecutivePaletteCommandsApplyOnce) {
  GfxScript r;
  ASSERT_TRUE(
      r.Start("set_palette_rgb 20, 1, 2, 3\n"
              "set_palette_rgb 21, 4, 5, 6\n"
              "get_palette_colorref v[5], 20\n"
              "get_palette_rgb v[6], v[7], v[8], 21\n"
              "let v[9], 77\n"
              "get_palette_colorref v[9], 300\n"
              "set_palette_colorref 22, 0x030201\n"))
      << r.error;
  // Read after Start, so palette applies made during setup are not counted. The two leading rgb
  // commands share one apply; the reads after them end that run, and the last colorref command
  // costs the second.
  uint64_t before = r.e.graphics.palette.apply_count;
  r.Steps(1);
  EXPECT_EQ(r.e.graphics.palette.apply_count, before + 2);  // after the second rgb, after the colorref
  // A COLORREF keeps red in its low byte, so 1, 2, 3 reads back as 0x030201.
  EXPECT_EQ(r.Var(5), 3 * 65536 + 2 * 256 + 1);
  EXPECT_EQ(r.Var(6), 4);
  EXPECT_EQ(r.Var(8), 6);
  EXPECT_EQ(r.Var(9), 77);  // an index outside the palette leaves the variable alone
  // The palette base holds red in the high byte, the reverse of the COLORREF 0x030201 that was
  // set.
  EXPECT_EQ(r.e.graphics.palette.base[22], 0x010203u);
  EXPECT_EQ(r.BoxCount(), 0u);
}

TEST(GfxCommands, WaitPaletteFadeHoldsTheScript) {
  GfxScript r;
  ASSERT_TRUE(
      r.Start("let v[1003], 0\n"
              "let v[1004], 64\n"
              "wait_palette_fade\n"
              "let v[5], 1\n"))
      << r.error;
  r.Steps(1);
  // The fade is stepped by hand, one step before each tick. The limit of four rounds stops a wait
  // that never ends from hanging the test.
  for (int i = 0; i < 4 && r.Var(5) != 1; ++i) {
    PaletteFadeStep(r.e);
    r.Steps(1);
  }
  EXPECT_EQ(r.Var(1000), 0);
  r.Steps(1);
  EXPECT_EQ(r.Var(5), 1);
}

// copy with effect 3 into a real window pauses the script for 10 steps; with
// variable 1024 = 2 each step comes every third tick.
TEST(GfxCommands, SteppedCopyPausesTheScript) {
  GfxScript r;
  ASSERT_TRUE(
      r.Start("let v[1024], 2\n"
              "create_window 1, 1, 0, 0, 16, 16, 0, 0\n"
              "create_window 2, 0, 0, 0, 16, 16, 0, 0\n"
              "cls 0, 255, 2, 0, 0, 16, 16\n"
              "copy 3, -1, 2, 0, 0, 16, 16, 1, 0, 0\n"
              "let v[5], 1\n"
              "line 1, 9, -10, 5, 10, 5\n"))
      << r.error;
  r.Steps(1);
  EXPECT_EQ(RunMode(r.e), RunModeId::kSteppedCopy);
  // Ten steps at three ticks each make 30 ticks, so after 29 the copy is still running.
  r.Steps(29);
  EXPECT_EQ(RunMode(r.e), RunModeId::kSteppedCopy);
  r.Steps(1);  // the tenth step, on the thirtieth tick
  EXPECT_EQ(RunMode(r.e), RunModeId::kExecute);
  // The tick that finishes the copy runs no further script command; the next one does.
  EXPECT_EQ(r.Var(5), 0);
  r.Steps(1);
  EXPECT_EQ(r.Var(5), 1);
  Surface& s = *r.e.graphics.windows[1].surface;
  EXPECT_EQ(s.pixels[15 * s.stride + 15], 255);
  // The line is drawn over the copied 255s and includes its end point: x = 10 is set, x = 11 is
  // not.
  EXPECT_EQ(s.pixels[5 * s.stride + 10], 9);
  EXPECT_EQ(s.pixels[5 * s.stride + 11], 255);
  EXPECT_EQ(r.BoxCount(), 0u);
}

TEST(GfxCommands, TextAreaAndWindowConversion) {
  GfxScript r;
  ASSERT_TRUE(
      r.Start("create_window 3, 0, 40, 30, 20, 20, 0, 0\n"
              "set_text_area 3, 2, 4, 10, 8\n"
              "cls 0, 7, 3, 0, 0, 20, 20\n"
              "clear_text_area 3\n"
              "move_text_area 3, 5, 6\n"
              "change_window 3, 1\n"
              "destroy_window 400\n"))
      << r.error;
  r.Steps(1);
  SubWin& w = r.e.graphics.windows[3];
  // Fetched after change_window has run, so the pixel checks also show that the contents survive
  // the conversion.
  Surface& s = *w.surface;
  EXPECT_EQ(s.pixels[4 * s.stride + 2], 0);    // cleared with back_color 0
  // The area covers x 2 to 11 and y 4 to 11, so (12, 12) is the first pixel past its corner.
  EXPECT_EQ(s.pixels[12 * s.stride + 12], 7);  // outside the area
  EXPECT_EQ(w.area_x, 5);
  // Moving the area also takes the line start and the cursor to the new origin.
  EXPECT_EQ(w.line_start, 5);
  EXPECT_EQ(w.area_y, 6);
  EXPECT_EQ(w.cursor_y, 6);
  EXPECT_EQ(w.type, 1u);
  EXPECT_EQ(w.layer.x, 40);
  // Destroying window 400, which the script never created, raises no message box.
  EXPECT_EQ(r.BoxCount(), 0u);
}
