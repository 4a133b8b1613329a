// save_grph's BMP: the standard file and information headers, for 8-bit
// windows the game palette as the colour table, then the rows bottom-up.
#include "graphics/save_grph.h"

#include <algorithm>
#include <cstring>

#include "graphics/window_table.h"
#include "runtime/engine.h"
#include "storage/file_access.h"

namespace {

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kColourTable = 256 * 4;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

Rect ClipToSurface(const Surface& s, Rect r) {
  // The far edges are summed in 64 bits, since x + w can exceed 32. On a 640 x 480 surface {-10,
  // 5, 30, 10} gives {0, 5, 20, 10}; a negative size comes out empty.
  int64_t x0 = std::max<int64_t>(r.x, 0), y0 = std::max<int64_t>(r.y, 0);
  int64_t x1 = std::min<int64_t>(int64_t{r.x} + r.w, s.width), y1 = std::min<int64_t>(int64_t{r.y} + r.h, s.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
          static_cast<int32_t>(y1 - y0)};
}

// r is used without bounds checks, so it must already have been through ClipToSurface and be
// non-empty.
std::vector<uint8_t> WindowBmpBytes(const Surface& s, const uint32_t colours[256], Rect r) {
  const bool indexed = s.depth == 8;
  const uint32_t bpp = indexed ? 1 : 3;
  const uint32_t row = static_cast<uint32_t>(r.w) * bpp;
  // Rounds up to a multiple of four: five 24-bit pixels take 15 bytes, padded to 16.
  const uint32_t padded = (row + 3) & ~3u;
  const uint32_t bits = kFileHeader + kInfoHeader + (indexed ? kColourTable : 0);
  // A 5 x 2 rectangle of 24-bit pixels gives 54 + 2 * 16 + 2 = 88 bytes; an 8-bit file's rows
  // start at 1078 instead of 54.
  const uint32_t total = bits + padded * static_cast<uint32_t>(r.h) + 2;
  // The zero fill supplies everything not written below: the remaining header fields, each
  // colour's fourth byte, the row padding and the two closing bytes.
  std::vector<uint8_t> f(total, 0);
  uint8_t* p = f.data();
  p[0] = 'B';
  p[1] = 'M';
  Put32(p + 2, total);
  Put32(p + 10, bits);
  Put32(p + 14, kInfoHeader);
  Put32(p + 18, static_cast<uint32_t>(r.w));
  // A positive height marks the rows as bottom-up, which the copy loop below has to match.
  Put32(p + 22, static_cast<uint32_t>(r.h));
  Put16(p + 26, 1);
  Put16(p + 28, indexed ? 8 : 24);
  if (indexed) {
    uint8_t* t = p + kFileHeader + kInfoHeader;
    for (int i = 0; i < 256; ++i) {
      t[4 * i] = static_cast<uint8_t>(colours[i]);
      t[4 * i + 1] = static_cast<uint8_t>(colours[i] >> 8);
      t[4 * i + 2] = static_cast<uint8_t>(colours[i] >> 16);
    }
  }
  // A 24-bit surface's pixels are blue, green, red already: rows copy as
  // they are.
  uint8_t* out = p + bits;
  // Only row bytes are copied while out advances by padded, so the source is never read past the
  // rectangle's right edge.
  for (int32_t y = r.y + r.h - 1; y >= r.y; --y, out += padded) {
    std::memcpy(out, s.pixels.get() + static_cast<size_t>(y) * s.stride + static_cast<size_t>(r.x) * bpp, row);
  }
  return f;
}

SaveGrph SaveWindowBmp(Engine& e, int win, Rect r, const char* name, bool ask) {
  Surface* s = WinSurface(e, win);
  if (!s || !s->pixels) return SaveGrph::kNothing;
  // The clipped rectangle, not r, goes on to WindowBmpBytes, and an empty one returns before any
  // file is touched.
  Rect c = ClipToSurface(*s, r);
  if (c.w <= 0 || c.h <= 0) return SaveGrph::kNothing;
  // The colours the screen shows: the game palette after its level.
  const std::vector<uint8_t> f = WindowBmpBytes(*s, e.graphics.palette.current, c);
  return WriteWholeFile(e, name, f.data(), static_cast<uint32_t>(f.size()), ask) ? SaveGrph::kSaved
                                                                                 : SaveGrph::kWriteFailed;
}
