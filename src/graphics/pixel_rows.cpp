#include "graphics/pixel_rows.h"

#include <cstring>

#include "graphics/blend_tables.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The wide paths load a whole chunk before storing it: exact aliasing (in
// place) is fine, a shifted overlap is left to the byte loop.
bool ShiftedOverlap(const uint8_t* o, const uint8_t* a, int64_t bytes) {
  return o != a && o < a + bytes && a < o + bytes;
}

#ifdef __SSE2__
// Lane k of part p holds byte 8p + k of a run of pixels starting at a pixel.
__m128i Lanes(const uint16_t per_channel[3], int part) {
  alignas(16) uint16_t v[8];
  for (int k = 0; k < 8; ++k) v[k] = per_channel[(8 * part + k) % 3];
  return _mm_load_si128(reinterpret_cast<const __m128i*>(v));
}

// 48 bytes (16 pixels) as six vectors of eight 16-bit lanes.
void Load48(const uint8_t* p, __m128i v[6]) {
  const __m128i zero = _mm_setzero_si128();
  for (int q = 0; q < 3; ++q) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q));
    v[2 * q] = _mm_unpacklo_epi8(x, zero);
    v[2 * q + 1] = _mm_unpackhi_epi8(x, zero);
  }
}

void Store48(uint8_t* p, const __m128i v[6]) {
  for (int q = 0; q < 3; ++q)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * q), _mm_packus_epi16(v[2 * q], v[2 * q + 1]));
}

#endif

}  // namespace

void ToneRowScalar(uint8_t* o, const uint8_t* a, int64_t pixels, const uint8_t level[3]) {
  const uint8_t* t[3] = {kLevelTable[level[0]].data(), kLevelTable[level[1]].data(), kLevelTable[level[2]].data()};
  for (int64_t i = 0; i < pixels * 3; i += 3) {
    o[i] = t[0][a[i]];
    o[i + 1] = t[1][a[i + 1]];
    o[i + 2] = t[2][a[i + 2]];
  }
}

void ToneRow(uint8_t* o, const uint8_t* a, int64_t pixels, const uint8_t level[3]) {
  int64_t done = 0;
#ifdef __SSE2__
  if (!ShiftedOverlap(o, a, pixels * 3)) {
    // Levels up to 128 scale: (l v) >> 7. Above, brighten:
    // v + ((k (255 - v)) >> 7) with k = l - 128, and k = 128 for l = 255.
    uint16_t dark[3], bright[3], mask[3];
    for (int c = 0; c < 3; ++c) {
      int l = level[c];
      dark[c] = static_cast<uint16_t>(l <= 128 ? l : 0);
      bright[c] = static_cast<uint16_t>(l <= 128 ? 0 : l == 255 ? 128 : l - 128);
      mask[c] = l <= 128 ? 0 : 0xffff;
    }
    __m128i vd[6], vb[6], vm[6];
    for (int p = 0; p < 6; ++p) {
      vd[p] = Lanes(dark, p);
      vb[p] = Lanes(bright, p);
      vm[p] = Lanes(mask, p);
    }
    const __m128i c255 = _mm_set1_epi16(255);
    for (; done + 16 <= pixels; done += 16) {
      __m128i v[6];
      Load48(a + done * 3, v);
      for (int p = 0; p < 6; ++p) {
        __m128i dk = _mm_srli_epi16(_mm_mullo_epi16(v[p], vd[p]), 7);
        __m128i br = _mm_add_epi16(v[p], _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, v[p]), vb[p]), 7));
        v[p] = _mm_or_si128(_mm_and_si128(vm[p], br), _mm_andnot_si128(vm[p], dk));
      }
      Store48(o + done * 3, v);
    }
  }
#endif
  ToneRowScalar(o + done * 3, a + done * 3, pixels - done, level);
}

void BlendRowScalar(uint8_t* o, const uint8_t* a, const uint8_t* b, int64_t pixels, const uint8_t weight[3]) {
  const int8_t* t[3] = {kBlendTable[weight[0]].data() + 255, kBlendTable[weight[1]].data() + 255,
                        kBlendTable[weight[2]].data() + 255};
  for (int64_t i = 0; i < pixels * 3; i += 3) {
    for (int c = 0; c < 3; ++c) o[i + c] = static_cast<uint8_t>(a[i + c] + t[c][b[i + c] - a[i + c]]);
  }
}

void BlendRow(uint8_t* o, const uint8_t* a, const uint8_t* b, int64_t pixels, const uint8_t weight[3]) {
  int64_t done = 0;
#ifdef __SSE2__
  if (!ShiftedOverlap(o, a, pixels * 3) && !ShiftedOverlap(o, b, pixels * 3)) {
    // step = sign(d) ((|d| w) >> 8), exactly d at weight 255 (taken as 256).
    uint16_t w[3];
    for (int c = 0; c < 3; ++c) w[c] = static_cast<uint16_t>(weight[c] == 255 ? 256 : weight[c]);
    __m128i vw[6];
    for (int p = 0; p < 6; ++p) vw[p] = Lanes(w, p);
    const __m128i zero = _mm_setzero_si128();
    for (; done + 16 <= pixels; done += 16) {
      __m128i va[6], vb[6];
      Load48(a + done * 3, va);
      Load48(b + done * 3, vb);
      for (int p = 0; p < 6; ++p) {
        __m128i d = _mm_sub_epi16(vb[p], va[p]);
        __m128i neg = _mm_cmpgt_epi16(zero, d);
        __m128i ad = _mm_max_epi16(d, _mm_sub_epi16(zero, d));
        __m128i step = _mm_srli_epi16(_mm_mullo_epi16(ad, vw[p]), 8);
        step = _mm_sub_epi16(_mm_xor_si128(step, neg), neg);
        va[p] = _mm_add_epi16(va[p], step);
      }
      Store48(o + done * 3, va);
    }
  }
#endif
  BlendRowScalar(o + done * 3, a + done * 3, b + done * 3, pixels - done, weight);
}

void KeyCopyRow24Scalar(uint8_t* d, const uint8_t* s, int64_t pixels, const uint8_t key[3]) {
  for (int64_t i = 0; i < pixels; ++i, s += 3, d += 3) {
    if (s[0] != key[0] || s[1] != key[1] || s[2] != key[2]) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

#ifdef __SSE2__
namespace {

// Byte j of the result is 0xff when bit j of m is set.
__m128i ExpandMask16(uint32_t m) {
  const __m128i bits = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  __m128i v = _mm_set_epi64x(static_cast<int64_t>(((m >> 8) & 0xff) * 0x0101010101010101ull),
                             static_cast<int64_t>((m & 0xff) * 0x0101010101010101ull));
  return _mm_cmpeq_epi8(_mm_and_si128(v, bits), bits);
}

}  // namespace
#endif

void KeyCopyRow24(uint8_t* d, const uint8_t* s, int64_t pixels, const uint8_t key[3]) {
  int64_t done = 0;
#ifdef __SSE2__
  // Sixteen pixels (48 bytes) at a time: byte compares, then a pixel matches
  // when all three of its bytes do.
  if (!ShiftedOverlap(d, s, pixels * 3)) {
    alignas(16) uint8_t pat[48];
    for (int i = 0; i < 48; ++i) pat[i] = key[i % 3];
    __m128i k[3];
    for (int p = 0; p < 3; ++p) k[p] = _mm_load_si128(reinterpret_cast<const __m128i*>(pat + 16 * p));
    constexpr uint64_t kPixelStarts = 0x249249249249ull;  // bits 0, 3, ..., 45
    for (; done + 16 <= pixels; done += 16) {
      const uint8_t* sp = s + done * 3;
      uint8_t* dp = d + done * 3;
      __m128i sv[3];
      uint64_t eq = 0;
      for (int p = 0; p < 3; ++p) {
        sv[p] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + 16 * p));
        eq |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sv[p], k[p]))) << (16 * p);
      }
      uint64_t hit = eq & (eq >> 1) & (eq >> 2) & kPixelStarts;
      if (hit == 0) {
        for (int p = 0; p < 3; ++p) _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 16 * p), sv[p]);
        continue;
      }
      uint64_t keep = hit | (hit << 1) | (hit << 2);
      for (int p = 0; p < 3; ++p) {
        __m128i m = ExpandMask16(static_cast<uint32_t>(keep >> (16 * p)) & 0xffff);
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp + 16 * p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 16 * p),
                         _mm_or_si128(_mm_and_si128(m, dv), _mm_andnot_si128(m, sv[p])));
      }
    }
  }
#endif
  KeyCopyRow24Scalar(d + done * 3, s + done * 3, pixels - done, key);
}

void ConvertRow8To24(uint8_t* d, const uint8_t* s, int64_t pixels, const uint32_t* colours) {
  // Four-byte stores: the fourth byte is the next pixel's first, written
  // right after; the last pixel stores three bytes.
  int64_t i = 0;
  for (; i + 1 < pixels; ++i) std::memcpy(d + 3 * i, &colours[s[i]], 4);
  if (i < pixels) {
    uint32_t c = colours[s[i]];
    d[3 * i] = static_cast<uint8_t>(c);
    d[3 * i + 1] = static_cast<uint8_t>(c >> 8);
    d[3 * i + 2] = static_cast<uint8_t>(c >> 16);
  }
}
