/*
 * Stamps glyph ink onto a surface and leaves pixels without ink as they were. The region is
 * clipped first, then each pixel takes the plain colour or, under double size, a value decided by
 * its 2 x 2 block of the bitmap.
 */
#include "text/glyph_stamp.h"

#include <algorithm>

namespace {

// A lower level gives more of the new colour: 200 over 100 at level 144 is 200 - 56 = 144.
uint8_t Blend(uint8_t colour, uint8_t old, int32_t level) {
  // Toward zero, as the level table holds the products.
  return static_cast<uint8_t>(colour + (old - colour) * level / 256);
}

}  // namespace

void StampGlyph(Surface& s, const GlyphBitmap& b, const StampColour& c, int32_t x, int32_t y, int32_t w, int32_t h,
                bool double_size, const int32_t levels[kSmoothGroups]) {
  if (!s.pixels || w <= 0 || h <= 0) return;
  int32_t x0 = std::max<int64_t>(0, -int64_t{x}), y0 = std::max<int64_t>(0, -int64_t{y});
  // On a surface 640 wide, x = 630 and w = 16 leave columns 0 to 9.
  int32_t x1 = static_cast<int32_t>(std::min<int64_t>(w, int64_t{s.width} - x));
  int32_t y1 = static_cast<int32_t>(std::min<int64_t>(h, int64_t{s.height} - y));
  for (int32_t row = y0; row < y1; ++row) {
    uint8_t* line = s.pixels.get() + static_cast<size_t>(y + row) * s.stride;
    for (int32_t col = x0; col < x1; ++col) {
      int32_t px = x + col;
      if (!double_size) {
        if (!GlyphInkAt(b, col, row)) continue;
        if (s.depth == 8) {
          line[px] = c.index;
        } else {
          std::copy(c.bgr, c.bgr + 3, line + static_cast<size_t>(px) * 3);
        }
        continue;
      }
      int32_t bx = col * 2, by = row * 2;
      if (s.depth == 8) {
        // One subpixel decides: the right one of the upper row.
        if (GlyphInkAt(b, bx + 1, by)) line[px] = c.index;
        continue;
      }
      int k =
          GlyphInkAt(b, bx, by) + GlyphInkAt(b, bx + 1, by) + GlyphInkAt(b, bx, by + 1) + GlyphInkAt(b, bx + 1, by + 1);
      if (k == 0) continue;
      // One ink subpixel takes levels[0], four take levels[3]; a level of 0 writes the plain
      // colour.
      int32_t level = std::clamp<int32_t>(levels[k - 1], 0, 255);
      uint8_t* p = line + static_cast<size_t>(px) * 3;
      for (int i = 0; i < 3; ++i) p[i] = Blend(c.bgr[i], p[i], level);
    }
  }
}
