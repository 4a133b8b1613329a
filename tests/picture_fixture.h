// A drawing target surrounded by guard bytes (before, after, and in the
// padding of every row), and small picture builders for the format tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/draw_target.h"
#include "picture.h"

struct GuardedTarget {
  static constexpr uint8_t kGuard = 0xA5;
  static constexpr size_t kMargin = 64;
  int32_t w, h, bpp, stride;
  std::vector<uint8_t> mem;

  GuardedTarget(int32_t width, int32_t height, int32_t bits, uint8_t fill = 0)
      : w(width), h(height), bpp(bits), stride(width * (bits / 8) + 5) {
    mem.assign(kMargin * 2 + static_cast<size_t>(stride) * height, kGuard);
    for (int32_t y = 0; y < h; ++y) std::memset(Row(y), fill, static_cast<size_t>(w * (bpp / 8)));
  }
  uint8_t* Row(int32_t y) { return mem.data() + kMargin + static_cast<size_t>(y) * stride; }
  DrawTarget Target() { return DrawTarget{mem.data() + kMargin, w, h, stride, bpp}; }
  // True when no byte outside the pixels changed.
  bool GuardsIntact() {
    size_t bytes = static_cast<size_t>(w * (bpp / 8));
    for (size_t i = 0; i < mem.size(); ++i) {
      bool in = false;
      if (i >= kMargin && i < kMargin + static_cast<size_t>(stride) * h) in = (i - kMargin) % stride < bytes;
      if (!in && mem[i] != kGuard) return false;
    }
    return true;
  }
  // Pixel (x, y): 0x00RRGGBB for 24 bits, the index for 8.
  uint32_t At(int32_t x, int32_t y) {
    uint8_t* p = Row(y) + x * (bpp / 8);
    return bpp == 24 ? p[0] | (p[1] << 8) | (p[2] << 16) : p[0];
  }
};

// Noise with flat runs, so that every code of the packed formats appears.
inline Picture TestPicture(int32_t w, int32_t h, bool indexed, int colours = 256, uint32_t seed = 1) {
  std::mt19937 rng(seed);
  Picture p;
  p.width = w;
  p.height = h;
  p.indexed = indexed;
  size_t n = static_cast<size_t>(w) * h;
  if (indexed) {
    for (int i = 0; i < colours; ++i) p.palette.push_back(rng() & 0xffffff);
    p.index.resize(n);
    for (size_t i = 0; i < n; ++i)
      p.index[i] = static_cast<uint8_t>(i > 0 && rng() % 3 ? p.index[i - 1] : rng() % colours);
    // Rows that repeat earlier rows feed the copies from above.
    for (int32_t y = 2; y < h; y += 3) std::memcpy(&p.index[y * w], &p.index[(y - 2) * w], static_cast<size_t>(w));
  } else {
    p.bgr.resize(n * 3);
    for (size_t i = 0; i < n * 3; ++i) {
      uint32_t r = rng() % 8;
      p.bgr[i] = static_cast<uint8_t>(i >= 3 && r < 4 ? p.bgr[i - 3] + r : i >= 3 && r < 6 ? p.bgr[i - 3] : rng());
    }
  }
  return p;
}
