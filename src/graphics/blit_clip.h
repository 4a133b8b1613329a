// Internals shared by the blit family: clipping one rectangle against every
// surface it touches, and the row copy with depth conversion and key.
#pragma once

#include <algorithm>
#include <cstdint>

#include "graphics/graphics_state.h"

struct Engine;

constexpr int kLastEffect = 17;  // 0 plain, 1 dither, 2-17 pattern sets

// A rectangle's origin in one surface.
struct Plane {
  Surface* s;
  int64_t x, y;
  int Bpp() const { return s->depth == 24 ? 3 : 1; }
  uint8_t* Row(int64_t r) const { return s->pixels.get() + (y + r) * s->stride + x * Bpp(); }
};

struct ClipBox {
  int64_t w, h;
  int64_t ox = 0, oy = 0;  // how far the clipped origin lies inside the asked rectangle
};

// Shrinks the rectangle until it lies inside every plane's surface, moving
// all origins together. False when nothing is left.
inline bool ClipPlanes(Plane* p, int n, ClipBox& b) {
  for (int i = 0; i < n; ++i) {
    if (!p[i].s || !p[i].s->pixels) return false;
  }
  int64_t sx = 0, sy = 0;
  for (int i = 0; i < n; ++i) {
    sx = std::max(sx, -p[i].x);
    sy = std::max(sy, -p[i].y);
  }
  for (int i = 0; i < n; ++i) {
    p[i].x += sx;
    p[i].y += sy;
  }
  b.w -= sx;
  b.h -= sy;
  b.ox = sx;
  b.oy = sy;
  for (int i = 0; i < n; ++i) {
    b.w = std::min(b.w, p[i].s->width - p[i].x);
    b.h = std::min(b.h, p[i].s->height - p[i].y);
  }
  return b.w > 0 && b.h > 0;
}

// How one copy converts and skips pixels.
struct PixelCopy {
  int src_depth = 8, dst_depth = 8;
  bool keyed = false;
  uint8_t key[3] = {};                // 8-bit source: key[0] is the index; 24-bit: blue, green, red
  const uint32_t* palette = nullptr;  // BaseColours for 24 <- 8
};

PixelCopy MakePixelCopy(Engine& e, const Surface& src, const Surface& dst, int32_t key, ColourForm form);
void CopyRows(const PixelCopy& pc, Plane& s, Plane& d, const ClipBox& b);
void FillRect(Surface& s, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t c[3]);
