// A script run with the text window set up as start-up leaves it: window
// table, palette, the text font and glyph bitmap, the run modes; window 1 a
// 24-bit memory surface of 320 x 240 cleared to colour 0, with plain text
// settings (no decoration, no spacing, speed 0).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "graphics/blit.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "runtime/run_modes.h"
#include "runtime/startup.h"
#include "script_harness.h"
#include "text/glyph_cache.h"
#include "text/text_area.h"
#include "text/text_window.h"

struct TextRun : ScriptRun {
  bool Start(std::string_view source, int depth = 24) {
    if (!Load(source)) return false;
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    if (!CreateMainSurface(e, 640, 480)) return false;
    RegisterRunModes(e);
    InstallEngineHooks(e);
    if (!InitTextWindow(e, 1280, 960)) return false;
    if (!CreateSelectSurfaces(e, 8)) return false;
    if (!MakeWindow(1, depth, 320, 240)) return false;
    for (int v = 1020; v <= 1023; ++v) SetVar(v, 0);
    return true;
  }

  bool MakeWindow(int n, int depth, int32_t w, int32_t h) {
    if (!create_window(e, n, 0, 0, 0, 0, w, h, 0, 0)) return false;
    if (depth == 24 && !CreateDIB(e, n, e.graphics.palette.current, 24)) return false;
    Cls(e, 0, 0, ColourForm::kIndex, {n, {0, 0, w, h}}, Refresh::kNo);
    return true;
  }

  SubWin& W(int n = 1) { return e.graphics.windows[n]; }
  // The font's advance of a code at the current size, face 0.
  int32_t Adv(uint16_t code, int32_t size = 16) { return CachedGlyph(e.text.glyph_cache, 0, size, code).advance; }

  const uint8_t* Px(int n, int x, int y) {
    Surface& s = *W(n).surface;
    return s.pixels.get() + static_cast<size_t>(y) * s.stride + x * (s.depth == 24 ? 3 : 1);
  }
  // Pixels of (x, y, w, h) of window n that are not colour 0 (black, or
  // index 0).
  int Ink(int n, int x, int y, int w, int h) {
    Surface& s = *W(n).surface;
    int count = 0;
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) {
        if (xx < 0 || yy < 0 || xx >= s.width || yy >= s.height) continue;
        const uint8_t* p = Px(n, xx, yy);
        count += s.depth == 24 ? (p[0] | p[1] | p[2]) != 0 : p[0] != 0;
      }
    return count;
  }
  // Steps until variable v is non-zero; the number of steps, or -1.
  int StepsUntil(int v, int limit = 2000) {
    for (int i = 1; i <= limit; ++i) {
      Steps(1);
      if (Var(v) != 0) return i;
    }
    return -1;
  }
};
