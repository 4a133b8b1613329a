// A fresh engine with the graphics subsystem set up as start-up leaves it:
// window table defaults, the palette, the blit state, a variable table with
// the engine defaults and an 8-bit main surface.
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/compositor.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "test_engine.h"

struct GfxEngine {
  TestEngine t;
  Engine& e = t.e;

  explicit GfxEngine(int32_t w = 64, int32_t h = 48) {
    auto& v = e.script.vars.table;
    v.assign(2000, 0);
    v[1000] = 256;
    v[1002] = 0xffffff;
    v[1003] = 256;
    v[1004] = 8;
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    CreateMainSurface(e, w, h);
  }

  // A window of the given depth; real (type 1) or a memory surface.
  bool Make(int n, int type, int32_t x, int32_t y, int32_t w, int32_t h, int depth = 24, uint32_t zorder = 0) {
    if (!create_window(e, n, type, zorder, x, y, w, h, 0, 0)) return false;
    return depth == 8 || CreateDIB(e, n, e.graphics.palette.current, depth);
  }

  Surface& S(int n) { return *e.graphics.windows[n].surface; }
  uint8_t* Px(int n, int x, int y) {
    Surface& s = S(n);
    return s.pixels.get() + static_cast<size_t>(y) * s.stride + x * (s.depth == 24 ? 3 : 1);
  }
  void Put24(int n, int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    uint8_t* p = Px(n, x, y);
    p[0] = b;
    p[1] = g;
    p[2] = r;
  }
  // A deterministic pattern over the whole allocation.
  void Noise(int n, uint32_t seed) {
    Surface& s = S(n);
    for (size_t i = 0; i < s.size; ++i) {
      seed = seed * 1103515245u + 12345u;
      s.pixels[i] = static_cast<uint8_t>(seed >> 16);
    }
  }
  // The composed screen pixel (blue, green, red) at canvas (x, y).
  uint32_t Screen(int x, int y) {
    SurfaceView v = ComposeFrame(e);
    const uint8_t* p = v.bits + static_cast<size_t>(y) * v.stride + x * 3;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
};
