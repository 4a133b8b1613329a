/*
 * Copies pixel rectangles between tightly packed pictures and surfaces whose rows lie stride bytes
 * apart. Drawing clips the rectangle once against both sides, then picks a row copier from the two
 * pixel sizes and the key. Capturing goes the other way and keeps the requested size, with zeros
 * for whatever lies outside the surface.
 */
#include "graphics/picture_rows.h"

#include <algorithm>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_rows.h"

namespace {

void Put24(uint8_t* d, uint32_t c) {
  d[0] = static_cast<uint8_t>(c);
  d[1] = static_cast<uint8_t>(c >> 8);
  d[2] = static_cast<uint8_t>(c >> 16);
}

}  // namespace

void DrawPicture(Surface& d, const uint32_t* palette, int64_t dx, int64_t dy, const uint8_t* src, int64_t pw,
                 int64_t ph, int src_bpp, int64_t sx, int64_t sy, int64_t w, int64_t h, const PictureKey& key) {
  if (!d.pixels || !src || w <= 0 || h <= 0) return;
  // Clip against the picture, then against the surface, moving both origins.
  auto clip = [&](int64_t& s, int64_t& t, int64_t& n, int64_t s_size, int64_t t_size) {
    // Each cut moves both origins by the same amount: s = -5, t = 10, n = 20 becomes s = 0, t =
    // 15, n = 15. The second cut can only raise s, so it stays non-negative.
    if (s < 0) {
      t -= s;
      n += s;
      s = 0;
    }
    if (t < 0) {
      s -= t;
      n += t;
      t = 0;
    }
    n = std::min({n, s_size - s, t_size - t});
  };
  clip(sx, dx, w, pw, d.width);
  clip(sy, dy, h, ph, d.height);
  if (w <= 0 || h <= 0) return;
  const int dbpp = d.depth == 24 ? 3 : 1;
  for (int64_t r = 0; r < h; ++r) {
    const uint8_t* s = src + ((sy + r) * pw + sx) * src_bpp;
    uint8_t* o = d.pixels.get() + (dy + r) * d.stride + dx * dbpp;
    int32_t n = static_cast<int32_t>(w);
    // The order matters: after this case, a one-byte target always has a key.
    if (src_bpp == dbpp && !key.keyed) {
      std::memcpy(o, s, static_cast<size_t>(n) * static_cast<size_t>(dbpp));
    } else if (dbpp == 1) {
      KeyCopyRow8(o, s, n, key.bytes[0]);
    } else if (src_bpp == 3) {
      KeyCopyRow24(o, s, n, key.bytes);
    } else if (!key.keyed) {
      ConvertRow8To24(o, s, n, palette);
    } else {
      // The key is compared as an index before the palette lookup, so another index of the same
      // colour is still drawn.
      for (int32_t i = 0; i < n; ++i)
        if (s[i] != key.bytes[0]) Put24(o + 3 * i, palette[s[i]]);
    }
  }
}

void CaptureRows(const Surface& s, int64_t bx, int64_t y, int64_t row_bytes, int64_t h, uint8_t* out) {
  if (row_bytes <= 0) return;
  const int64_t line = static_cast<int64_t>(s.width) * (s.depth == 24 ? 3 : 1);
  for (int64_t r = 0; r < h; ++r, out += row_bytes) {
    std::memset(out, 0, static_cast<size_t>(row_bytes));
    int64_t sy = y + r;
    if (!s.pixels || sy < 0 || sy >= s.height) continue;
    // Limiting to line keeps the stride padding out. With bx = -6 and row_bytes = 12 on a wide
    // row, bytes 0 to 5 land at out + 6.
    int64_t a = std::max<int64_t>(bx, 0), b = std::min(bx + row_bytes, line);
    if (a < b) std::memcpy(out + (a - bx), s.pixels.get() + sy * s.stride + a, static_cast<size_t>(b - a));
  }
}
