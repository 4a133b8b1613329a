// Chips: rectangles captured whole from a window, drawn back whole, in part
// or as the nine pieces of a frame.
#include <algorithm>
#include <vector>

#include "graphics/blit.h"
#include "graphics/picture_rows.h"
#include "graphics/sprites.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"

namespace {

// The format field also carries the key. An 8-bit chip stores its key index there, or -1 for none;
// a 24-bit chip stores kChip24NoKey, or kChip24Keyed plus a COLORREF.
bool Is24(int32_t format) { return format == kChip24NoKey || format >= kChip24Keyed; }

// A COLORREF has red in its low byte while pixels start with blue, so the order is reversed:
// 0x112233 becomes 0x11, 0x22, 0x33.
void KeyBytes(uint32_t colorref, PictureKey& k) {
  k.bytes[0] = static_cast<uint8_t>(colorref >> 16);
  k.bytes[1] = static_cast<uint8_t>(colorref >> 8);
  k.bytes[2] = static_cast<uint8_t>(colorref);
}

// The key a put uses: the chip's own (-1), none (-2) or the one given.
PictureKey ResolveKey(int32_t format, int32_t put_key) {
  PictureKey k;
  bool deep = Is24(format);
  int32_t key = put_key;
  if (put_key == kPutOwnKey) {
    if (deep) {
      k.keyed = format >= kChip24Keyed;
      // Takes back the COLORREF that GetChip added to kChip24Keyed, which relies on that constant
      // having its low 24 bits clear.
      key = format & 0xffffff;
    } else {
      k.keyed = format != -1;
      key = format;
    }
  } else {
    k.keyed = put_key != kPutNoKey;
  }
  if (deep) {
    KeyBytes(static_cast<uint32_t>(key), k);
  } else {
    // Only the low byte counts for an 8-bit chip, so a given key of 261 matches index 5.
    k.bytes[0] = static_cast<uint8_t>(key);
  }
  return k;
}

// The chip's entry and data, or false when there is nothing to draw into
// this window (missing chip, or a 24-bit chip and an 8-bit window).
bool ChipFor(Engine& e, int32_t n, Surface* s, BankEntry* v, const uint8_t** data) {
  const SpriteBank& b = e.graphics.sprites.chips;
  if (!s || !BankGetEntry(b, n, v) || v->width <= 0 || v->height <= 0) return false;
  int bpp = Is24(v->format) ? 3 : 1;
  // The entry's size must cover its dimensions, or drawing would read past the chip's data. The
  // product is taken in 64 bits because two large 32-bit sides would overflow.
  if (static_cast<uint64_t>(v->width) * static_cast<uint64_t>(v->height) * bpp > v->size) return false;
  if (!(*data = BankData(b, *v))) return false;
  if (bpp == 3 && s->depth != 24) {
    SpriteState& st = e.graphics.sprites;
    // Logged once per sprite state, since a program may repeat such a draw every frame.
    if (!st.depth_logged) LogWrite(e.log, LogLevel::kWarn, "sprites: a 24-bit chip drawn into an 8-bit window");
    st.depth_logged = true;
    return false;
  }
  return true;
}

int AllocBank(Engine& e, SpriteBank& b, int32_t size) {
  for (;;) {
    // A negative size skips the allocation and is treated as a failed one. The box comes back
    // until an allocation succeeds or the answer is not Retry, which returns 0.
    if (size >= 0 && BankAlloc(b, static_cast<uint32_t>(size))) return 1;
    if (ErrorBox(e, "メモリーが確保できません", kBoxRetryCancel | kBoxIconWarning) != kIdRetry) return 0;
  }
}

}  // namespace

int ChipAlloc(Engine& e, int32_t size) { return AllocBank(e, e.graphics.sprites.chips, size); }
int SpriteAlloc(Engine& e, int32_t size) { return AllocBank(e, e.graphics.sprites.sprites, size); }

int GetChip(Engine& e, int win, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h) {
  SpriteBank& b = e.graphics.sprites.chips;
  Surface* s = WinSurface(e, win);
  // The old chip goes before any check, so slot n loses it even when nothing is captured or the
  // new one does not fit.
  BankFree(b, n);
  if (!s || n < 0 || w < 0 || h < 0) return 1;  // nothing to capture
  const int bpp = s->depth == 24 ? 3 : 1;
  int64_t row = static_cast<int64_t>(w) * bpp;
  uint64_t bytes = static_cast<uint64_t>(row) * static_cast<uint64_t>(h);
  // Even the largest sides at 3 bytes a pixel stay below 2^64, so this comparison is reliable.
  // Room is checked before BankPlace; 0 reports that there is none.
  if (bytes > INT32_MAX || !BankFits(b, n, static_cast<int64_t>(bytes))) return 0;
  int32_t format = key;
  if (bpp == 3) format = key == -1 ? kChip24NoKey : kChip24Keyed + (key & 0xffffff);
  uint8_t* d = BankPlace(b, static_cast<uint32_t>(n), format, w, h, static_cast<uint32_t>(bytes));
  // CaptureRows takes its x and row length in bytes, hence the multiplication by bpp.
  CaptureRows(*s, static_cast<int64_t>(x) * bpp, y, row, h, d);
  return 1;
}

void PutChip(Engine& e, int32_t n, int win, int32_t dx, int32_t dy, int32_t key, int32_t sx, int32_t sy, int32_t w,
             int32_t h, int refresh) {
  Surface* s = WinSurface(e, win);
  BankEntry v;
  const uint8_t* data;
  if (!ChipFor(e, n, s, &v, &data)) return;
  // -1 asks for the rest of the chip: with sx 10 and a width of 32, w becomes 22.
  if (w == -1) w = v.width - sx;
  if (h == -1) h = v.height - sy;
  if (w <= 0 || h <= 0) return;
  DrawPicture(*s, e.graphics.palette.base, dx, dy, data, v.width, v.height, Is24(v.format) ? 3 : 1, sx, sy, w, h,
              ResolveKey(v.format, key));
  CommonRefresh(e, Area(win, dx, dy, w, h), AsRefresh(refresh));
}

// Draws without a refresh and reports the chip's size, so that a caller can lay out several and
// refresh once. The size stays 0 by 0 when the chip cannot be drawn.
void DrawChipAt(Engine& e, int32_t n, int win, int64_t x, int64_t y, int32_t key, int32_t* w, int32_t* h) {
  *w = *h = 0;
  Surface* s = WinSurface(e, win);
  BankEntry v;
  const uint8_t* data;
  if (!ChipFor(e, n, s, &v, &data)) return;
  DrawPicture(*s, e.graphics.palette.base, x, y, data, v.width, v.height, Is24(v.format) ? 3 : 1, 0, 0, v.width,
              v.height, ResolveKey(v.format, key));
  *w = v.width;
  *h = v.height;
}

// The 18 numbers are nine pairs of chip and key, row by row: the bottom middle piece is at 14 and
// 15.
void DrawChipFrame(Engine& e, int win, int32_t x, int32_t y, int32_t columns, int32_t rows, const int32_t pieces[18],
                   int refresh) {
  if (columns <= 0 || rows <= 0) return;
  int64_t cy = y, right = x, bottom = y;
  for (int32_t r = 0; r < rows; ++r) {
    // The first row wins over the last, so a single row uses the top pieces and two rows use top
    // and bottom without a middle. Columns follow the same rule: four columns take pieces 0, 1, 1,
    // 2.
    int band = r == 0 ? 0 : (r == rows - 1 ? 2 : 1);  // top, middle or bottom pieces
    const int32_t* p = pieces + band * 6;
    int64_t cx = x;
    int32_t row_h = 0;
    for (int32_t c = 0; c < columns; ++c) {
      int piece = c == 0 ? 0 : (c == columns - 1 ? 2 : 1);
      int32_t w, h;
      DrawChipAt(e, p[piece * 2], win, cx, cy, p[piece * 2 + 1], &w, &h);
      // If that chip cannot be drawn the height is 0, and the next row lands on this one.
      if (c == 0) row_h = h;  // the first column decides the row's height
      cx += w;
      // A piece taller than the first column does not move the next row, but the refresh must
      // still cover it.
      bottom = std::max(bottom, cy + h);
    }
    right = std::max(right, cx);
    cy += row_h;
  }
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  CommonRefresh(e, Area(win, x, y, clamp(right - x), clamp(bottom - y)), AsRefresh(refresh));
}
