// GetCopyPat and SetCopyPat address the area one byte per pixel, as an
// 8-bit window is laid out; on a 24-bit window x and the 64 columns count
// bytes. The area is clipped to the bytes of the surface's rows.
#include "graphics/copy_pattern.h"

#include <algorithm>

#include "graphics/blit.h"
#include "graphics/window_table.h"
#include "runtime/engine.h"

namespace {

constexpr int kAreaWidth = 64, kAreaHeight = 8;
constexpr int kWord[8] = {0, 1, 1, 1, 1, 0, 0, 0};
constexpr int kByte[8] = {0, 3, 2, 1, 0, 3, 2, 1};

// The part of the 64 x 8 area at (x, y) that lies inside the surface's
// bytes: columns [c0, c1) and rows [r0, r1) of the area.
struct Area {
  int64_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  bool Empty() const { return c0 >= c1 || r0 >= r1; }
};

Area ClipArea(const Surface& s, int32_t x, int32_t y) {
  const int64_t row_bytes = int64_t{s.width} * (s.depth == 24 ? 3 : 1);
  Area a;
  a.c0 = std::max<int64_t>(0, -int64_t{x});
  a.r0 = std::max<int64_t>(0, -int64_t{y});
  a.c1 = std::min<int64_t>(kAreaWidth, row_bytes - x);
  a.r1 = std::min<int64_t>(kAreaHeight, int64_t{s.height} - y);
  return a;
}

Surface* PatternSurface(Engine& e, int win, int32_t number) {
  if (number < kFirstPatternNumber || number > kLastPatternNumber) return nullptr;
  Surface* s = WinSurface(e, win);
  return s && s->pixels ? s : nullptr;
}

uint8_t* Byte(Surface& s, int64_t x, int64_t y) { return s.pixels.get() + y * s.stride + x; }

}  // namespace

uint8_t PatternMaskRow(const uint32_t mask[2], int r) {
  return static_cast<uint8_t>(mask[kWord[r & 7]] >> (8 * kByte[r & 7]));
}

void SetPatternMaskRow(uint32_t mask[2], int r, uint8_t bits) {
  uint32_t& w = mask[kWord[r & 7]];
  const int shift = 8 * kByte[r & 7];
  w = (w & ~(0xffu << shift)) | (uint32_t{bits} << shift);
}

int GetCopyPat(Engine& e, int win, int32_t key, int32_t number, int32_t x, int32_t y) {
  Surface* s = PatternSurface(e, win, number);
  if (!s) return 0;
  const Area a = ClipArea(*s, x, y);
  if (a.Empty()) return 0;
  const uint8_t k = static_cast<uint8_t>(key);
  uint32_t(&set)[8][2] = e.graphics.blit.patterns[number - kFirstPatternNumber];
  for (int m = 0; m < 8; ++m) {
    for (int r = 0; r < kAreaHeight; ++r) {
      uint8_t bits = 0;
      for (int c = 0; c < 8; ++c) {
        const int64_t col = 8 * m + c;
        if (r < a.r0 || r >= a.r1 || col < a.c0 || col >= a.c1) continue;
        if (*Byte(*s, x + col, y + r) != k) bits |= static_cast<uint8_t>(0x80 >> c);
      }
      SetPatternMaskRow(set[m], r, bits);
    }
  }
  return 1;
}

int SetCopyPat(Engine& e, int win, int32_t base, int32_t number, int32_t x, int32_t y) {
  Surface* s = PatternSurface(e, win, number);
  if (!s) return 0;
  const Area a = ClipArea(*s, x, y);
  if (a.Empty()) return 0;
  const uint8_t b = static_cast<uint8_t>(base);
  const uint32_t(&set)[8][2] = e.graphics.blit.patterns[number - kFirstPatternNumber];
  for (int64_t r = a.r0; r < a.r1; ++r) {
    for (int64_t col = a.c0; col < a.c1; ++col) {
      const uint8_t bit = (PatternMaskRow(set[col / 8], static_cast<int>(r)) >> (7 - col % 8)) & 1;
      uint8_t* p = Byte(*s, x + col, y + r);
      *p = static_cast<uint8_t>(*p + b + bit);
    }
  }
  RefreshRect(e, {win, {x, y, kAreaWidth, kAreaHeight}});
  return 1;
}
