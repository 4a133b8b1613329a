// Where a picture reader draws: the real allocation of a top-down surface,
// and the clipping of a picture placed on it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

struct DrawTarget {
  uint8_t* pixels = nullptr;  // stride x height bytes
  int32_t width = 0, height = 0;
  int32_t stride = 0;           // bytes per row
  int32_t bits_per_pixel = 24;  // 8 (indices) or 24 (blue, green, red)

  bool Usable(int32_t bpp) const {
    int64_t row = static_cast<int64_t>(width) * (bpp / 8);
    return pixels && bits_per_pixel == bpp && width > 0 && height > 0 && stride >= row;
  }
  uint8_t* Row(int64_t y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
};

// A rectangle of target pixels; empty when w or h is 0.
struct PixelRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
};

// The part of a w x h picture at (x, y) that lies on the target: columns
// [col0, col1) and rows [row0, row1) of the picture.
struct Visible {
  int64_t col0 = 0, col1 = 0, row0 = 0, row1 = 0;
  int64_t x = 0, y = 0;  // target position of picture pixel (0, 0)
  bool Empty() const { return col0 >= col1 || row0 >= row1; }
  bool HasRow(int64_t r) const { return r >= row0 && r < row1; }
  PixelRect Rect() const {
    if (Empty()) return {};
    return {static_cast<int32_t>(x + col0), static_cast<int32_t>(y + row0), static_cast<int32_t>(col1 - col0),
            static_cast<int32_t>(row1 - row0)};
  }
};

inline Visible ClipPicture(const DrawTarget& t, int64_t x, int64_t y, int64_t w, int64_t h) {
  Visible v;
  v.x = x;
  v.y = y;
  v.col0 = std::max<int64_t>(0, -x);
  v.row0 = std::max<int64_t>(0, -y);
  v.col1 = std::min<int64_t>(w, t.width - x);
  v.row1 = std::min<int64_t>(h, t.height - y);
  if (v.col1 < v.col0) v.col1 = v.col0;
  if (v.row1 < v.row0) v.row1 = v.row0;
  return v;
}
