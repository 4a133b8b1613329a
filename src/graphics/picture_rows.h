// Clipped row work between the banks' stored pictures and surfaces.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/graphics_state.h"

// The rectangle a draw refreshes, and a refresh operand as the blits take
// it: exactly 1 refreshes.
inline WinRect Area(int win, int32_t x, int32_t y, int32_t w, int32_t h) { return {win, {x, y, w, h}}; }
inline Refresh AsRefresh(int refresh) { return refresh == 1 ? Refresh::kYes : Refresh::kNo; }

// How a stored picture's pixels are keyed: none, an 8-bit index, or a
// 24-bit colour (blue, green, red).
struct PictureKey {
  bool keyed = false;
  uint8_t bytes[3] = {};
};

// Draws the rectangle (sx, sy, w, h) of a picture of pw x ph pixels of
// src_bpp bytes each (rows packed) at (dx, dy) of d, clipped against both.
// An 8-bit picture into a 24-bit surface goes through `palette`
// (0x00RRGGBB). The caller keeps 24-bit pictures out of 8-bit surfaces.
void DrawPicture(Surface& d, const uint32_t* palette, int64_t dx, int64_t dy, const uint8_t* src, int64_t pw,
                 int64_t ph, int src_bpp, int64_t sx, int64_t sy, int64_t w, int64_t h, const PictureKey& key);
// Copies a run of n bytes; sprite runs are mostly a few bytes long, where a
// plain loop beats the call.
inline void CopyRun(uint8_t* d, const uint8_t* s, int64_t n) {
  if (n < 16) {
    for (int64_t i = 0; i < n; ++i) d[i] = s[i];
  } else {
    std::memcpy(d, s, static_cast<size_t>(n));
  }
}

// Draws n bytes at byte bx of row y of d, clipped to the row's pixel bytes
// (width x bytes_per_pixel): a run of an 8-bit sprite into an 8-bit surface
// or of a 24-bit sprite into a 24-bit one.
inline void DrawBytes(Surface& d, int64_t bx, int64_t y, const uint8_t* src, int64_t n, int bytes_per_pixel) {
  if (y < 0 || y >= d.height || n <= 0) return;
  if (bx < 0) {
    src -= bx;
    n += bx;
    bx = 0;
  }
  n = std::min<int64_t>(n, static_cast<int64_t>(d.width) * bytes_per_pixel - bx);
  if (n > 0) CopyRun(d.pixels.get() + y * d.stride + bx, src, n);
}

// Draws n 8-bit pixels at (x, y) of a 24-bit surface through `palette`
// (0x00RRGGBB), clipped.
inline void DrawPixels8To24(Surface& d, const uint32_t* palette, int64_t x, int64_t y, const uint8_t* src, int64_t n) {
  if (y < 0 || y >= d.height || n <= 0) return;
  if (x < 0) {
    src -= x;
    n += x;
    x = 0;
  }
  n = std::min<int64_t>(n, d.width - x);
  uint8_t* o = d.pixels.get() + y * d.stride + x * 3;
  for (int64_t i = 0; i < n; ++i, o += 3) {
    uint32_t c = palette[src[i]];
    o[0] = static_cast<uint8_t>(c);
    o[1] = static_cast<uint8_t>(c >> 8);
    o[2] = static_cast<uint8_t>(c >> 16);
  }
}
// Copies h rows of row_bytes bytes from byte bx of row y of s into out
// (rows packed); bytes outside the surface read as 0.
void CaptureRows(const Surface& s, int64_t bx, int64_t y, int64_t row_bytes, int64_t h, uint8_t* out);
