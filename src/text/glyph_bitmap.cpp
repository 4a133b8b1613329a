/*
 * Keeps the work bitmap in which glyphs are put together before they are stamped on a surface.
 * CreateGlyphBitmap sets the size and must come first, as everything is clipped away on a default
 * bitmap. PutGlyph, PutStripCell and ClearGlyphRect write through SetInk, and GlyphInkAt reads
 * with the same bit order.
 */
#include "text/glyph_bitmap.h"

#include <algorithm>

namespace {

// The glyph bitmap never needs more than the largest surface side.
constexpr int32_t kMaxGlyphBitmapSide = 16384;

void SetInk(GlyphBitmap& b, int32_t x, int32_t y, bool ink) {
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return;
  uint8_t& byte = b.bits[static_cast<size_t>(y) * b.stride + (x >> 3)];
  uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  byte = ink ? (byte | bit) : (byte & ~bit);
}

}  // namespace

bool CreateGlyphBitmap(GlyphBitmap& b, int32_t width, int32_t height) {
  // A refused size leaves the old bitmap as it was.
  if (width <= 0 || height <= 0 || width > kMaxGlyphBitmapSide || height > kMaxGlyphBitmapSide) return false;
  // 33 pixels become 64, with a stride of 8 bytes. The limit is itself a multiple of 32, so
  // rounding cannot pass it.
  b.width = (width + 31) / 32 * 32;
  b.height = height;
  b.stride = b.width / 8;
  b.bits.assign(static_cast<size_t>(b.stride) * static_cast<size_t>(height), 0);
  return true;
}

void ClearGlyphBitmap(GlyphBitmap& b) { std::fill(b.bits.begin(), b.bits.end(), 0); }

bool GlyphInkAt(const GlyphBitmap& b, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return false;
  return (b.bits[static_cast<size_t>(y) * b.stride + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}

void ClearGlyphRect(GlyphBitmap& b, int32_t x, int32_t y, int32_t w, int32_t h) {
  int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  // Summed in 64 bits, since x + w could overflow; the minimum with the bitmap's side fits 32 bits
  // again.
  int32_t x1 = std::min<int64_t>(int64_t{x} + w, b.width), y1 = std::min<int64_t>(int64_t{y} + h, b.height);
  for (int32_t yy = y0; yy < y1; ++yy)
    for (int32_t xx = x0; xx < x1; ++xx) SetInk(b, xx, yy, false);
}

void PutGlyph(GlyphBitmap& b, const Glyph& g, int32_t x, int32_t y) {
  for (int32_t row = 0; row < g.height; ++row) {
    int64_t yy = int64_t{y} + row;
    if (yy < 0 || yy >= b.height) continue;
    for (int32_t col = 0; col < g.advance; ++col) {
      int64_t xx = int64_t{x} + col;
      if (xx < 0 || xx >= b.width) continue;
      SetInk(b, static_cast<int32_t>(xx), static_cast<int32_t>(yy),
             g.ink[static_cast<size_t>(row) * g.advance + col] != 0);
    }
  }
}

void PutStripCell(GlyphBitmap& b, const uint8_t* strip, int32_t strip_stride, int32_t cell, int32_t x, int32_t y) {
  for (int32_t row = 0; row < 16; ++row) {
    for (int32_t col = 0; col < 16; ++col) {
      // Cells lie side by side in the strip: cell 2, column 5 is bit column 37, so byte 4 and mask
      // 0x04. Only the target is clipped; the cell must lie within the strip.
      int32_t sx = cell * 16 + col;
      bool ink = (strip[static_cast<size_t>(row) * strip_stride + (sx >> 3)] & (0x80 >> (sx & 7))) != 0;
      int64_t xx = int64_t{x} + col, yy = int64_t{y} + row;
      if (xx < 0 || yy < 0 || xx >= b.width || yy >= b.height) continue;
      SetInk(b, static_cast<int32_t>(xx), static_cast<int32_t>(yy), ink);
    }
  }
}
