// The glyph work bitmap: 1 bit per pixel, top-down, most significant bit
// first, rows of a multiple of 32 pixels; ink 1, background 0. Every access
// is clipped to its size.
#pragma once

#include <cstdint>
#include <vector>

#include "text/font.h"

struct GlyphBitmap {
  int32_t width = 0, height = 0;
  int32_t stride = 0;  // bytes per row
  std::vector<uint8_t> bits;
};

// (Re)creates the bitmap, cleared; the width is rounded up to 32. False for
// sizes that are not positive or too large.
bool CreateGlyphBitmap(GlyphBitmap& b, int32_t width, int32_t height);
void ClearGlyphBitmap(GlyphBitmap& b);
bool GlyphInkAt(const GlyphBitmap& b, int32_t x, int32_t y);
// The glyph's cell at (x, y), opaque: background where the glyph has no ink.
void PutGlyph(GlyphBitmap& b, const Glyph& g, int32_t x, int32_t y);
// Background over (x, y, w, h).
void ClearGlyphRect(GlyphBitmap& b, int32_t x, int32_t y, int32_t w, int32_t h);
// A 16 x 16 cell of the 1-bit user-glyph strip (rows of `strip_stride`
// bytes) copied to (x, y), ink and background.
void PutStripCell(GlyphBitmap& b, const uint8_t* strip, int32_t strip_stride, int32_t cell, int32_t x, int32_t y);
