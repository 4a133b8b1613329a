// Ink of the glyph bitmap stamped onto a surface: transparent text in one
// colour, or under double size each pixel made from a 2 x 2 block.
#pragma once

#include <cstdint>

#include "graphics/graphics_state.h"
#include "text/glyph_bitmap.h"

// Blend levels by the number of ink subpixels of a 2 x 2 block (1-4):
// new = colour + (old - colour) x level / 256.
constexpr int kSmoothGroups = 4;
constexpr int32_t kDefaultSmoothLevels[kSmoothGroups] = {144, 96, 48, 0};

struct StampColour {
  uint8_t index = 0;    // 8-bit surfaces
  uint8_t bgr[3] = {};  // 24-bit surfaces: the palette entry of `index`
};

// Region (0, 0, w, h) of the bitmap (2w x 2h when `double_size`) onto the
// surface at (x, y), clipped to the surface. Levels outside 0-255 are
// clamped.
void StampGlyph(Surface& s, const GlyphBitmap& b, const StampColour& c, int32_t x, int32_t y, int32_t w, int32_t h,
                bool double_size, const int32_t levels[kSmoothGroups]);
