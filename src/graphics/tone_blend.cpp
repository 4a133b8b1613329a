// Tone, blend, mask and compare members: 24-bit per-channel work through
// the prebuilt level and blend tables.
#include <cstring>

#include "graphics/blend_tables.h"
#include "graphics/blit.h"
#include "graphics/blit_clip.h"
#include "graphics/pixel_rows.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"

namespace {

// Shown by Run24 when one of its windows is not 24-bit.
const char kMsgGradation[] = "8 bit window へ gradationt copy を実行しようとしました。";

// Resolves the windows (the last is the output), checks that all are
// 24-bit, clips, and calls row(rows, n) for each row: rows[i] is the first
// pixel of plane i, n the pixel count. An 8-bit window warns and draws
// nothing: its memory is not 24-bit pixels.
template <int N, class Row>
void Run24(Engine& e, const WinPoint (&in)[N], int32_t w, int32_t h, Refresh refresh, Row row) {
  Plane p[N];
  // Resolves every window before checking a depth, so a missing one ends the call silently,
  // without the warning or a refresh.
  for (int i = 0; i < N; ++i) {
    Surface* s = WinSurface(e, in[i].win);
    if (!s) return;
    p[i] = {s, in[i].x, in[i].y};
  }
  for (int i = 0; i < N; ++i) {
    if (p[i].s->depth != 24) {
      ErrorBox(e, kMsgGradation, kBoxOk);
      return;
    }
  }
  ClipBox b{w, h};
  // ClipPlanes cuts all planes to one common box, so the same r and pixel index address matching
  // pixels in each row.
  if (ClipPlanes(p, N, b)) {
    uint8_t* rows[N];
    for (int64_t r = 0; r < b.h; ++r) {
      for (int i = 0; i < N; ++i) rows[i] = p[i].Row(r);
      row(rows, b.w);
    }
  }
  // The refresh gets the requested rectangle, not the clipped one, and runs even when clipping
  // left nothing to draw.
  const WinPoint& d = in[N - 1];
  CommonRefresh(e, {d.win, {d.x, d.y, w, h}}, refresh);
}

// Level rows per pixel byte (blue, green, red) from COLORREF byte order.
struct Levels {
  // Pixels lie in memory as blue, green, red, while a COLORREF has blue in bits 16-23. For
  // 0x00102030, t[0] is row 0x10, t[1] row 0x20 and t[2] row 0x30.
  const uint8_t* t[3];
  explicit Levels(uint32_t v)
      : t{kLevelTable[(v >> 16) & 0xff].data(), kLevelTable[(v >> 8) & 0xff].data(), kLevelTable[v & 0xff].data()} {}
};

// A colour key split into pixel byte order. -1 switches it off, and Is then matches nothing;
// otherwise the top byte of the key is ignored.
struct Key3 {
  bool on;
  uint8_t b[3];
  explicit Key3(int32_t key) : on(key != -1) {
    uint32_t k = static_cast<uint32_t>(key);
    b[0] = static_cast<uint8_t>(k >> 16);
    b[1] = static_cast<uint8_t>(k >> 8);
    b[2] = static_cast<uint8_t>(k);
  }
  bool Is(const uint8_t* p) const { return on && p[0] == b[0] && p[1] == b[1] && p[2] == b[2]; }
};

// d and a may be the same pixel, as each byte is read before it is written. ToneUnderKey and
// ToneKeyCopy rely on this.
inline void Tone3(const Levels& l, uint8_t* d, const uint8_t* a) {
  d[0] = l.t[0][a[0]];
  d[1] = l.t[1][a[1]];
  d[2] = l.t[2][a[2]];
}

inline void Copy3(uint8_t* d, const uint8_t* a) {
  d[0] = a[0];
  d[1] = a[1];
  d[2] = a[2];
}

// A channel is the byte offset within a pixel: 0 blue, 1 green, 2 red. Other values would reach
// into neighbouring pixels.
bool ValidChannel(int32_t ch) { return ch >= 0 && ch <= 2; }

}  // namespace

void ToneCopy(Engine& e, uint32_t levels, WinRect a, WinPoint d, Refresh refresh) {
  const uint8_t l[3] = {static_cast<uint8_t>(levels >> 16), static_cast<uint8_t>(levels >> 8),
                        static_cast<uint8_t>(levels)};
  // Run24 numbers the rows in list order, so r[0] is the source and r[1] the output; ToneRow takes
  // the output first.
  Run24(e, {a.Origin(), d}, a.r.w, a.r.h, refresh, [&](uint8_t* const* r, int64_t n) { ToneRow(r[1], r[0], n, l); });
}

// Where the source has the key colour, the pixel already in the output is toned; elsewhere the
// source covers it.
void ToneUnderKey(Engine& e, uint32_t levels, int32_t key, WinRect a, WinPoint d, Refresh refresh) {
  // Without a key the operation changes: the source itself is toned, where the loop below would
  // copy it plainly.
  if (key == -1) return ToneCopy(e, levels, a, d, refresh);
  Levels l(levels);
  Key3 k(key);
  Run24(e, {a.Origin(), d}, a.r.w, a.r.h, refresh, [&](uint8_t* const* r, int64_t n) {
    for (int64_t i = 0; i < n * 3; i += 3) {
      if (k.Is(r[0] + i)) {
        Tone3(l, r[1] + i, r[1] + i);
      } else {
        Copy3(r[1] + i, r[0] + i);
      }
    }
  });
}

// Source pixels of tone_key tone the output beneath, those of key leave it untouched, the rest are
// copied. With equal keys the tone wins, as it is tested first.
void ToneKeyCopy(Engine& e, uint32_t levels, int32_t tone_key, int32_t key, WinRect a, WinPoint d, Refresh refresh) {
  if (tone_key == -1 && key == -1) return ToneCopy(e, levels, a, d, refresh);
  if (key == -1) return ToneUnderKey(e, levels, tone_key, a, d, refresh);
  // With no tone key the levels play no part, and what remains is a keyed copy.
  if (tone_key == -1) {
    CopyRect(e, 0, key, ColourForm::kColorref, a, d, refresh);
    return;
  }
  Levels l(levels);
  Key3 tk(tone_key), ck(key);
  Run24(e, {a.Origin(), d}, a.r.w, a.r.h, refresh, [&](uint8_t* const* r, int64_t n) {
    for (int64_t i = 0; i < n * 3; i += 3) {
      if (tk.Is(r[0] + i)) {
        Tone3(l, r[1] + i, r[1] + i);
      } else if (!ck.Is(r[0] + i)) {
        Copy3(r[1] + i, r[0] + i);
      }
    }
  });
}

// Both keys are looked up in b: key1 lets a show through toned, key2 lets it show plainly, and b
// covers the rest. A key of -1 matches nothing, so with both at -1 the output is b.
void ToneCompose(Engine& e, uint32_t levels, int32_t key1, int32_t key2, WinRect a, WinPoint b, WinPoint d,
                 Refresh refresh) {
  Levels l(levels);
  Key3 k1(key1), k2(key2);
  Run24(e, {a.Origin(), b, d}, a.r.w, a.r.h, refresh, [&](uint8_t* const* r, int64_t n) {
    for (int64_t i = 0; i < n * 3; i += 3) {
      if (k1.Is(r[1] + i)) {
        Tone3(l, r[2] + i, r[0] + i);
      } else if (k2.Is(r[1] + i)) {
        Copy3(r[2] + i, r[0] + i);
      } else {
        Copy3(r[2] + i, r[1] + i);
      }
    }
  });
}

void BlendCopy(Engine& e, uint32_t weights, WinRect a, WinPoint b, WinPoint d, Refresh refresh) {
  const uint8_t wt[3] = {static_cast<uint8_t>(weights >> 16), static_cast<uint8_t>(weights >> 8),
                         static_cast<uint8_t>(weights)};
  // The weights are per channel and the same for every pixel, already in pixel byte order.
  Run24(e, {a.Origin(), b, d}, a.r.w, a.r.h, refresh,
        [&](uint8_t* const* r, int64_t n) { BlendRow(r[2], r[0], r[1], n, wt); });
}

void MaskBlend(Engine& e, WinRect a, WinPoint b, WinPoint m, WinPoint d, Refresh refresh) {
  Run24(e, {a.Origin(), b, m, d}, a.r.w, a.r.h, refresh, [&](uint8_t* const* r, int64_t n) {
    // Every byte has its own weight, so the mask's blue, green and red act separately on their
    // channels.
    for (int64_t i = 0; i < n * 3; ++i) r[3][i] = Blend(r[0][i], r[1][i], r[2][i]);
  });
}

// One mask channel weights all three colours. A bad channel returns before any drawing or refresh.
void MaskBlendChannel(Engine& e, int32_t ch, WinRect a, WinPoint b, WinPoint m, WinPoint d, Refresh refresh) {
  if (!ValidChannel(ch)) return;
  Run24(e, {a.Origin(), b, m, d}, a.r.w, a.r.h, refresh, [&](uint8_t* const* r, int64_t n) {
    for (int64_t i = 0; i < n * 3; i += 3) {
      // Read once before the pixel is written, so the weight holds for all three bytes even when
      // output and mask are the same pixels.
      uint8_t wt = r[2][i + ch];
      for (int c = 0; c < 3; ++c) r[3][i + c] = Blend(r[0][i + c], r[1][i + c], wt);
    }
  });
}

// Writes only byte chd of each output pixel, the smaller of the two mask bytes; its other two
// channels keep their values. For 200 and 90 it stores 90.
void MaskMin(Engine& e, int32_t cha, WinRect a, int32_t chb, WinPoint b, int32_t chd, WinPoint d, Refresh refresh) {
  if (!ValidChannel(cha) || !ValidChannel(chb) || !ValidChannel(chd)) return;
  Run24(e, {a.Origin(), b, d}, a.r.w, a.r.h, refresh, [&](uint8_t* const* r, int64_t n) {
    for (int64_t i = 0; i < n * 3; i += 3) r[2][i + chd] = std::min(r[0][i + cha], r[1][i + chb]);
  });
}

// MaskMin with the output as second input, so repeated calls can only lower the channel.
void MaskMinInPlace(Engine& e, int32_t cha, WinRect a, int32_t chd, WinPoint d, Refresh refresh) {
  if (!ValidChannel(cha) || !ValidChannel(chd)) return;
  Run24(e, {a.Origin(), d}, a.r.w, a.r.h, refresh, [&](uint8_t* const* r, int64_t n) {
    for (int64_t i = 0; i < n * 3; i += 3) r[1][i + chd] = std::min(r[1][i + chd], r[0][i + cha]);
  });
}

// Each byte of a is also its own weight, so no separate mask is needed.
void SelfBlend(Engine& e, WinRect a, WinPoint b, WinPoint d, Refresh refresh) {
  Run24(e, {a.Origin(), b, d}, a.r.w, a.r.h, refresh, [&](uint8_t* const* r, int64_t n) {
    for (int64_t i = 0; i < n * 3; ++i) r[2][i] = Blend(r[0][i], r[1][i], r[0][i]);
  });
}

void SelfBlendInPlace(Engine& e, WinRect a, WinPoint d, Refresh refresh) {
  Run24(e, {a.Origin(), d}, a.r.w, a.r.h, refresh, [&](uint8_t* const* r, int64_t n) {
    for (int64_t i = 0; i < n * 3; ++i) r[1][i] = Blend(r[0][i], r[1][i], r[0][i]);
  });
}

// Copies the pixels of a that differ from k at the same position. It does its own setup instead of
// using Run24 because 8-bit windows are allowed here.
void CmpCopy(Engine& e, WinRect a, WinPoint k, WinPoint d, Refresh refresh) {
  Surface* sa = WinSurface(e, a.win);
  Surface* sk = WinSurface(e, k.win);
  Surface* sd = WinSurface(e, d.win);
  if (!sa || !sk || !sd) return;
  // Pixels are compared as raw bytes, which needs one pixel size for both.
  if (sa->depth != sk->depth) {
    ErrorBox(e, "CmpCopy source と cmp の colorbit が違います。", kBoxOk);
    return;
  }
  // After this check three pairs remain: 8 to 8, 24 to 24, and 8 to 24 through the palette.
  if (sa->depth == 24 && sd->depth == 8) {
    ErrorBox(e, "CmpCopy source の colorbit が 24bit で dist の colorbit が 8bit です。", kBoxOk);
    return;
  }
  Plane p[3] = {{sa, a.r.x, a.r.y}, {sk, k.x, k.y}, {sd, d.x, d.y}};
  ClipBox b{a.r.w, a.r.h};
  if (ClipPlanes(p, 3, b)) {
    const uint32_t* pal = e.graphics.palette.base;
    int sb = p[0].Bpp(), db = p[2].Bpp();
    for (int64_t r = 0; r < b.h; ++r) {
      const uint8_t *pa = p[0].Row(r), *pk = p[1].Row(r);
      uint8_t* pd = p[2].Row(r);
      for (int64_t i = 0; i < b.w; ++i, pa += sb, pk += sb, pd += db) {
        // For 8-bit windows this compares palette indexes, so two entries of equal colour still
        // count as different.
        if (std::memcmp(pa, pk, static_cast<size_t>(sb)) == 0) continue;
        if (sb == db) {
          std::memcpy(pd, pa, static_cast<size_t>(sb));
        } else {
          // The lowest byte of a palette entry goes first: 0x00112233 is written as 33, 22, 11.
          uint32_t c = pal[*pa];
          pd[0] = static_cast<uint8_t>(c);
          pd[1] = static_cast<uint8_t>(c >> 8);
          pd[2] = static_cast<uint8_t>(c >> 16);
        }
      }
    }
  }
  CommonRefresh(e, a.At(d), refresh);
}
