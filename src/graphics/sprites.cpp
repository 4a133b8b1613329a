// Sprites: rectangles captured from a window into the sprite bank, keyed
// ones run-length encoded so that drawing touches only their visible pixels.
#include "graphics/sprites.h"

#include <cstring>
#include <vector>

#include "graphics/blit.h"
#include "graphics/graphics_state.h"
#include "graphics/picture_rows.h"
#include "graphics/sprite_codec.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"

namespace {

// The longest row a capture reads: four times the widest surface, in bytes.
constexpr int64_t kMaxCaptureRow = int64_t{kMaxSurfaceSide} * 3 * 4;

// Captures into sprite n: raw rows without key, the code stream with one.
// bx is the rectangle's first byte in its row; unit_bytes 1 or 3. Rows are
// read one at a time, so that a huge rectangle fails the space test before
// anything is allocated for it.
int CaptureSprite(Engine& e, Surface& s, int32_t n, int32_t key, int64_t bx, int32_t y, int32_t w, int32_t h,
                  int unit_bytes) {
  SpriteBank& b = e.graphics.sprites.sprites;
  BankFree(b, n);
  if (n < 0 || w < 0 || h < 0) return 1;  // nothing to capture
  const int64_t row = static_cast<int64_t>(w) * unit_bytes;
  uint8_t kb[3] = {static_cast<uint8_t>(key), 0, 0};
  if (unit_bytes == 3) {
    kb[0] = static_cast<uint8_t>(key >> 16);
    kb[1] = static_cast<uint8_t>(key >> 8);
    kb[2] = static_cast<uint8_t>(key);
  }
  const bool keyed = key != -1;
  std::vector<uint8_t> line;
  uint64_t size = static_cast<uint64_t>(row) * static_cast<uint64_t>(h);
  bool fits = row <= kMaxCaptureRow && BankFits(b, n, static_cast<int64_t>((size + 3) & ~uint64_t{3}));
  if (keyed && row <= kMaxCaptureRow) {
    line.resize(static_cast<size_t>(row));
    size = 0;
    for (int32_t r = 0; r < h && size < b.capacity; ++r) {
      CaptureRows(s, bx, static_cast<int64_t>(y) + r, row, 1, line.data());
      size += EncodeSpriteRow(line.data(), w, unit_bytes, kb, r + 1 == h, nullptr);
    }
    fits = BankFits(b, n, static_cast<int64_t>((size + 3) & ~uint64_t{3}));
  }
  if (!fits) {
    ErrorBox(e, "sprite memory が足らないので、GetSprite は出来ません", kBoxOk);
    return 0;
  }
  uint32_t aligned = static_cast<uint32_t>((size + 3) & ~uint64_t{3});
  uint8_t* d = BankPlace(b, static_cast<uint32_t>(n), key, w, h, aligned);
  if (!keyed) {
    CaptureRows(s, bx, y, row, h, d);
    return 1;
  }
  for (int32_t r = 0; r < h; ++r) {
    CaptureRows(s, bx, static_cast<int64_t>(y) + r, row, 1, line.data());
    d += EncodeSpriteRow(line.data(), w, unit_bytes, kb, r + 1 == h, d);
  }
  return 1;
}

// Sprite n's entry and data, or false when there is nothing to draw.
bool SpriteFor(Engine& e, int32_t n, BankEntry* v, const uint8_t** data) {
  const SpriteBank& b = e.graphics.sprites.sprites;
  if (!BankGetEntry(b, n, v) || v->width <= 0 || v->height <= 0) return false;
  return (*data = BankData(b, *v)) != nullptr;
}

bool RawFits(const BankEntry& v, int bpp) {
  return static_cast<uint64_t>(v.width) * static_cast<uint64_t>(v.height) * static_cast<uint64_t>(bpp) <= v.size;
}

}  // namespace

int GetSprite08(Engine& e, int win, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h) {
  Surface* s = WinSurface(e, win);
  if (!s) return 1;
  if (s->depth == 24) {
    ErrorBox(e, "24bit window から GetSprite は出来ません", kBoxOk);
    return 0;
  }
  return CaptureSprite(e, *s, n, key, x, y, w, h, 1);
}

// The x operand counts bytes of the row, three per pixel, as scripts have
// always passed it.
int GetSprite24(Engine& e, int win, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h) {
  Surface* s = WinSurface(e, win);
  if (!s) return 1;
  if (s->depth != 24) {
    ErrorBox(e, "8bit window から GetSprite24 は出来ません", kBoxOk);
    return 0;
  }
  return CaptureSprite(e, *s, n, key, x, y, w, h, 3);
}

void PutSprite08(Engine& e, int32_t n, int win, int32_t x, int32_t y, int refresh) {
  Surface* s = WinSurface(e, win);
  BankEntry v;
  const uint8_t* data;
  if (!s || !SpriteFor(e, n, &v, &data)) return;
  const uint32_t* pal = e.graphics.palette.base;
  if (v.format == -1) {
    if (!RawFits(v, 1)) return;
    DrawPicture(*s, pal, x, y, data, v.width, v.height, 1, 0, 0, v.width, v.height, PictureKey{});
  } else {
    if (!s->pixels) return;
    if (s->depth == 24) {
      DecodeSprite(data, v.size, 1, [&](int64_t row, int64_t col, const uint8_t* px, int64_t count) {
        DrawPixels8To24(*s, pal, x + col, y + row, px, count);
      });
    } else {
      DecodeSprite(data, v.size, 1, [&](int64_t row, int64_t col, const uint8_t* px, int64_t count) {
        DrawBytes(*s, x + col, y + row, px, count, 1);
      });
    }
  }
  CommonRefresh(e, Area(win, x, y, v.width, v.height), AsRefresh(refresh));
}

void PutSprite24(Engine& e, int32_t n, int win, int32_t x, int32_t y, int refresh) {
  Surface* s = WinSurface(e, win);
  if (!s) return;
  if (s->depth != 24) {
    ErrorBox(e, "8bit window から PutSprite24 は出来ません", kBoxOk);
    return;
  }
  BankEntry v;
  const uint8_t* data;
  if (!SpriteFor(e, n, &v, &data)) return;
  if (v.format == -1) {
    if (!RawFits(v, 3)) return;
    DrawPicture(*s, nullptr, x, y, data, v.width, v.height, 3, 0, 0, v.width, v.height, PictureKey{});
  } else {
    if (!s->pixels) return;
    const int64_t bx = static_cast<int64_t>(x) * 3;
    DecodeSprite(data, v.size, 1, [&](int64_t row, int64_t col, const uint8_t* px, int64_t count) {
      DrawBytes(*s, bx + col, y + row, px, count, 3);
    });
  }
  CommonRefresh(e, Area(win, x, y, v.width, v.height), AsRefresh(refresh));
}
