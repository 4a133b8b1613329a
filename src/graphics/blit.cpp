/*
 * Fills, copies and draws lines on the pixel surfaces of windows, then repaints what is on show.
 * The drawing calls look up their windows, clip, and work row by row. For a real window with a
 * nonzero effect, Cls and CopyRect draw nothing themselves: they record a Transition in
 * e.graphics.blit and return 1, while a direct drawing returns 0. MakePixelCopy settles depths,
 * key and palette once per copy, so CopyRows only has to choose a row routine.
 */
#include "graphics/blit.h"

#include <algorithm>
#include <cstring>

#include "graphics/blend_tables.h"
#include "graphics/blit_clip.h"
#include "graphics/compositor.h"
#include "graphics/pixel_rows.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const char kMsgCopy24To8[] = "24bit から 8bit への copy は出来ません";

// A COLORREF has red in its low byte, while pixels are stored blue, green, red: 0x0000FF becomes
// 00 00 FF.
void RefBytes(uint32_t c, uint8_t out[3]) {
  out[0] = static_cast<uint8_t>(c >> 16);
  out[1] = static_cast<uint8_t>(c >> 8);
  out[2] = static_cast<uint8_t>(c);
}

// Fills n 24-bit pixels.
void Fill24(uint8_t* d, int64_t n, const uint8_t c[3]) {
  // Greys have three equal bytes, so one memset does the whole run.
  if (c[0] == c[1] && c[1] == c[2]) {
    std::memset(d, c[0], static_cast<size_t>(n) * 3);
    return;
  }
  // Double the filled prefix: memcpy speed after the first few pixels.
  int64_t bytes = n * 3, done = std::min<int64_t>(bytes, 3);
  std::memcpy(d, c, static_cast<size_t>(done));
  // Ten pixels grow as 3, 6, 12, 24 and 30 bytes. A chunk is never longer than the filled prefix,
  // so source and target do not overlap, and each chunk starts on a pixel boundary.
  while (done < bytes) {
    int64_t chunk = std::min(done, bytes - done);
    std::memcpy(d + done, d, static_cast<size_t>(chunk));
    done += chunk;
  }
}

}  // namespace

void ColourBytes(Engine& e, int32_t colour, ColourForm form, uint8_t out[3]) {
  if (form == ColourForm::kColorref) {
    RefBytes(static_cast<uint32_t>(colour), out);
    return;
  }
  // Palette entries hold blue in the low byte, the reverse of a COLORREF. The mask keeps any index
  // within 0 to 255.
  uint32_t c = e.graphics.palette.base[colour & 0xff];
  out[0] = static_cast<uint8_t>(c);
  out[1] = static_cast<uint8_t>(c >> 8);
  out[2] = static_cast<uint8_t>(c >> 16);
}

// Goes strictly left to right, so when the rows overlap a pixel just written may be read again as
// source.
void KeyCopyRow8Scalar(uint8_t* dst, const uint8_t* src, int32_t n, uint8_t key) {
  for (int32_t i = 0; i < n; ++i) {
    if (src[i] != key) dst[i] = src[i];
  }
}

void KeyCopyRow8(uint8_t* dst, const uint8_t* src, int32_t n, uint8_t key) {
  int32_t i = 0;
#ifdef __SSE2__
  // Rows that overlap (a copy inside one surface) take the byte loop, whose
  // result the wide path must match.
  bool overlap = dst < src + n && src < dst + n;
  if (!overlap) {
    const __m128i k = _mm_set1_epi8(static_cast<char>(key));
    for (; i + 16 <= n; i += 16) {
      __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
      __m128i m = _mm_cmpeq_epi8(s, k);
      // The mask is all ones where the source equals the key: those bytes keep the target, the
      // others take the source.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_and_si128(m, d), _mm_andnot_si128(m, s)));
    }
  }
#endif
  // Finishes the last pixels, fewer than 16, or does the whole row when the wide loop was not
  // taken.
  KeyCopyRow8Scalar(dst + i, src + i, n - i, key);
}

void CommonRefresh(Engine& e, WinRect r, Refresh refresh) {
  if (refresh != Refresh::kYes) return;
  SubWin* d = Win(e, r.win);
  // Only the main window or a real window is repainted, and only when its type is 1.
  if (d && (r.win == kMainWindow || IsRealWindow(*d)) && d->type == 1)
    RepaintRect(e, r.win, r.r.x, r.r.y, r.r.w, r.r.h);
}

void RefreshRect(Engine& e, WinRect r) {
  Surface* s = WinSurface(e, r.win);
  Layer* l = TargetLayer(e, r.win);
  if (s && l) BlitToLayer(e, *l, *s, r.r.x, r.r.y, r.r.w, r.r.h, r.r.x, r.r.y);
}

// Puts one window's pixels on another window's layer; the target's own surface only has to exist.
void ShowRectOn(Engine& e, WinRect src, WinPoint dst) {
  Surface* s = WinSurface(e, src.win);
  Layer* l = WinSurface(e, dst.win) ? TargetLayer(e, dst.win) : nullptr;
  if (s && l) BlitToLayer(e, *l, *s, src.r.x, src.r.y, src.r.w, src.r.h, dst.x, dst.y);
}

// ---- fills and copies -------------------------------------------------------

void FillRect(Surface& s, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t c[3]) {
  Plane p[1] = {{&s, x, y}};
  ClipBox b{w, h};
  // The box is passed by reference and the loops below use it after clipping, so w and h must not
  // be used from here on.
  if (!ClipPlanes(p, 1, b)) return;
  for (int64_t r = 0; r < b.h; ++r) {
    uint8_t* d = p[0].Row(r);
    if (s.depth == 24) {
      Fill24(d, b.w, c);
    } else {
      std::memset(d, c[0], static_cast<size_t>(b.w));
    }
  }
}

int Cls(Engine& e, int effect, int32_t colour, ColourForm form, WinRect dst, Refresh refresh) {
  SubWin* d = Win(e, dst.win);
  if (!d || !d->surface) return 0;
  Surface& s = *d->surface;
  const Rect& r = dst.r;
  uint8_t c[3] = {};
  if (s.depth == 24) {
    ColourBytes(e, colour, form, c);
  } else {
    if (form == ColourForm::kColorref) ErrorBox(e, "8 bit window へ 24bit cls を実行しようとしました。", kBoxOk);
    // The message does not stop the fill: the low byte of the colour is used as a palette index.
    c[0] = static_cast<uint8_t>(colour);
  }
  if (effect < 0 || effect > kLastEffect) effect = 0;
  if (IsRealWindow(*d) && effect != 0) {
    // An effect asked for without refresh does nothing at all, not even a plain fill.
    if (refresh != Refresh::kYes) return 0;
    Transition& t = e.graphics.blit.cls;
    // There is one fill transition per engine, so a new one replaces whatever was recorded, with
    // no field left over.
    t = Transition{};
    t.dst = dst.win;
    t.dst_id = s.id;
    t.dx = r.x;
    t.dy = r.y;
    t.w = r.w;
    t.h = r.h;
    t.effect = effect;
    std::memcpy(t.colour, c, 3);
    t.phase = 1;
    return 1;
  }
  FillRect(s, r.x, r.y, r.w, r.h, c);
  CommonRefresh(e, dst, refresh);
  return 0;
}

PixelCopy MakePixelCopy(Engine& e, const Surface& src, const Surface& dst, int32_t key, ColourForm form) {
  PixelCopy pc;
  pc.src_depth = src.depth;
  pc.dst_depth = dst.depth;
  pc.palette = e.graphics.palette.base;
  // Only -1 means no key, so white as a COLORREF, 0x00FFFFFF, can still be one. An 8-bit source
  // ignores the form and compares the key's low byte.
  pc.keyed = key != -1;
  if (src.depth == 8) {
    pc.key[0] = static_cast<uint8_t>(key);
  } else {
    ColourBytes(e, key, form, pc.key);
  }
  return pc;
}

void CopyRows(const PixelCopy& pc, Plane& s, Plane& d, const ClipBox& b) {
  for (int64_t r = 0; r < b.h; ++r) {
    const uint8_t* sp = s.Row(r);
    uint8_t* dp = d.Row(r);
    int32_t n = static_cast<int32_t>(b.w);
    // Source and target may be the same surface with overlapping rows, hence memmove.
    if (pc.dst_depth == pc.src_depth && !pc.keyed) {
      std::memmove(dp, sp, static_cast<size_t>(n) * (pc.dst_depth == 24 ? 3 : 1));
    } else if (pc.dst_depth == 8) {
      // CopyRect turns away a 24-bit source for an 8-bit target, so on its path both rows have one
      // byte per pixel here.
      KeyCopyRow8(dp, sp, n, pc.key[0]);
    } else if (pc.src_depth == 8 && !pc.keyed) {
      ConvertRow8To24(dp, sp, n, pc.palette);
    } else if (pc.src_depth == 8) {
      for (int32_t i = 0; i < n; ++i, dp += 3) {
        // The key is compared as an index, before the palette lookup, so another index of the same
        // colour is still copied. The loop header moves dp on for skipped pixels too.
        if (sp[i] == pc.key[0]) continue;
        uint32_t c = pc.palette[sp[i]];
        dp[0] = static_cast<uint8_t>(c);
        dp[1] = static_cast<uint8_t>(c >> 8);
        dp[2] = static_cast<uint8_t>(c >> 16);
      }
    } else {
      KeyCopyRow24(dp, sp, n, pc.key);
    }
  }
}

int CopyRect(Engine& e, int effect, int32_t key, ColourForm form, WinRect src, WinPoint dst, Refresh refresh) {
  SubWin* d = Win(e, dst.win);
  Surface* ss = WinSurface(e, src.win);
  if (!d || !d->surface || !ss) return 0;
  Surface& ds = *d->surface;
  const Rect& r = src.r;
  if (effect < 0 || effect > kLastEffect) effect = 0;
  bool step = IsRealWindow(*d) && effect != 0;
  // As in Cls, an effect without refresh copies nothing. This comes before the depth test, so such
  // a call shows no message either.
  if (step && refresh != Refresh::kYes) return 0;
  if (ds.depth == 8 && ss->depth == 24) {
    ErrorBox(e, kMsgCopy24To8, kBoxOk);
    return 0;
  }
  if (step) {
    Transition& t = e.graphics.blit.copy;
    t = Transition{};
    t.dst = dst.win;
    t.dst_id = ds.id;
    t.src = src.win;
    t.src_id = ss->id;
    t.sx = r.x;
    t.sy = r.y;
    t.dx = dst.x;
    t.dy = dst.y;
    t.w = r.w;
    t.h = r.h;
    t.effect = effect;
    // Kept as given, together with its form, and not resolved to pixel bytes here.
    t.key = key;
    t.form = form;
    t.phase = 0;
    return 1;
  }
  Plane p[2] = {{ss, r.x, r.y}, {&ds, dst.x, dst.y}};
  ClipBox b{r.w, r.h};
  if (ClipPlanes(p, 2, b)) CopyRows(MakePixelCopy(e, *ss, ds, key, form), p[0], p[1], b);
  CommonRefresh(e, src.At(dst), refresh);
  return 0;
}

// ---- the line ---------------------------------------------------------------

namespace {

// Moves (x1, y1) along the line to (x2, y2) onto x = edge (or y = edge when
// the roles are swapped by the caller).
void ClipEnd(int64_t& a1, int64_t& b1, int64_t a2, int64_t b2, int64_t edge) {
  // From (-10, 0) towards (10, 20) with edge 0, b1 grows by 10 × 20 / 20 to 10. The callers have
  // one end beyond the edge and the other not, so a2 - a1 is never 0.
  b1 += (edge - a1) * (b2 - b1) / (a2 - a1);
  a1 = edge;
}

template <class Put>
void WalkLine(int32_t width, int32_t height, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Put put) {
  if (width <= 0 || height <= 0) return;
  const int64_t xm = width - 1, ym = height - 1;
  // The same pattern serves all four sides: both ends beyond a side means nothing to draw,
  // otherwise at most one end is moved. The y sides come second, with the coordinates swapped for
  // ClipEnd.
  if (x1 < 0 && x2 < 0) return;
  if (x1 < 0)
    ClipEnd(x1, y1, x2, y2, 0);
  else if (x2 < 0)
    ClipEnd(x2, y2, x1, y1, 0);
  if (x1 > xm && x2 > xm) return;
  if (x1 > xm)
    ClipEnd(x1, y1, x2, y2, xm);
  else if (x2 > xm)
    ClipEnd(x2, y2, x1, y1, xm);
  if (y1 < 0 && y2 < 0) return;
  if (y1 < 0)
    ClipEnd(y1, x1, y2, x2, 0);
  else if (y2 < 0)
    ClipEnd(y2, x2, y1, x1, 0);
  if (y1 > ym && y2 > ym) return;
  if (y1 > ym)
    ClipEnd(y1, x1, y2, x2, ym);
  else if (y2 > ym)
    ClipEnd(y2, x2, y1, x1, ym);
  auto plot = [&](int64_t x, int64_t y) {
    // The put callbacks write to memory without a test of their own, so this is the check they
    // rely on.
    if (x >= 0 && x <= xm && y >= 0 && y <= ym) put(x, y);
  };
  int64_t dx = x2 - x1, dy = y2 - y1;
  // Also takes the single point, which is drawn as one pixel.
  if (dy == 0) {
    for (int64_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x) plot(x, y1);
    return;
  }
  if (dx == 0) {
    for (int64_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y) plot(x1, y);
    return;
  }
  int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  int64_t sxs = dx < 0 ? -1 : 1, sys = dy < 0 ? -1 : 1;
  bool x_major = adx >= ady;
  int64_t major = x_major ? adx : ady, minor = x_major ? ady : adx;
  int64_t x = x1, y = y1, err = 0;
  // Steps once per pixel along the longer axis, both ends included. The error starts at 0 and the
  // shorter axis moves after the plot: from (0, 0) to (4, 2) it draws (0, 0), (1, 0), (2, 1), (3,
  // 1), (4, 2).
  for (int64_t i = 0; i <= major; ++i) {
    err += minor;
    plot(x, y);
    if (err >= major) {
      err -= major;
      if (x_major)
        y += sys;
      else
        x += sxs;
    }
    if (x_major)
      x += sxs;
    else
      y += sys;
  }
}

}  // namespace

void DrawLine8(uint8_t* bits, int32_t width, int32_t height, int32_t stride, uint8_t index, int32_t x1, int32_t y1,
               int32_t x2, int32_t y2) {
  // A stride below the width would let the end of one row run into the next.
  if (!bits || stride < width) return;
  WalkLine(width, height, x1, y1, x2, y2, [&](int64_t x, int64_t y) { bits[y * stride + x] = index; });
}

// On a 24-bit window the line takes the palette colour of its index.
void DrawLine(Engine& e, int win, int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  SubWin* w = Win(e, win);
  if (!w || !w->surface) return;
  Surface& s = *w->surface;
  if (s.depth == 8) {
    DrawLine8(s.pixels.get(), s.width, s.height, s.stride, static_cast<uint8_t>(index), x1, y1, x2, y2);
  } else {
    uint8_t c[3];
    ColourBytes(e, index, ColourForm::kIndex, c);
    uint8_t* bits = s.pixels.get();
    WalkLine(s.width, s.height, x1, y1, x2, y2,
             [&](int64_t x, int64_t y) { std::memcpy(bits + y * s.stride + x * 3, c, 3); });
  }
  // The same condition as in CommonRefresh, but for the box around the line.
  if (!IsRealWindow(*w) && win != kMainWindow) return;
  if (w->type != 1) return;
  auto clampx = [&](int32_t v) { return std::clamp(v, 0, s.width - 1); };
  auto clampy = [&](int32_t v) { return std::clamp(v, 0, s.height - 1); };
  // Uses the ends as given, not as WalkLine clipped them, so a line wholly off the left side still
  // repaints a strip one pixel wide at column 0.
  int32_t left = clampx(std::min(x1, x2)), right = clampx(std::max(x1, x2));
  int32_t top = clampy(std::min(y1, y2)), bottom = clampy(std::max(y1, y2));
  // Both edges are inclusive, hence the + 1: columns 3 to 7 are 5 wide.
  RepaintRect(e, win, left, top, right - left + 1, bottom - top + 1);
}
