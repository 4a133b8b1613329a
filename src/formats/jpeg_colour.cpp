// Colour conversion of decoded rows in units of 1/16: blue 16Y + 24Cb,
// green 16Y - 9Cb - 12Cr, red 16Y + 20Cr; below 0 gives 0, 4096 or more
// 255, otherwise the value shifted right by 4. Chrominance is repeated, not
// interpolated.
#include <cstring>

#include "formats/jpeg_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void JpegGreyRowScalar(const int16_t* y, int width, uint8_t* dst) {
  for (int x = 0; x < width; ++x, dst += 3) dst[0] = dst[1] = dst[2] = JpegClampGrey(y[x]);
}

void JpegColourRowH1Scalar(const int16_t* y, const int16_t* cb, const int16_t* cr, int width, uint8_t* dst) {
  for (int x = 0; x < width; ++x, dst += 3) JpegColourPixel(y[x], cb[x], cr[x], dst);
}

void JpegColourRowH2Scalar(const int16_t* y, const int16_t* cb, const int16_t* cr, int width, uint8_t* dst) {
  for (int x = 0; x < width; ++x, dst += 3) JpegColourPixel(y[x], cb[x >> 1], cr[x >> 1], dst);
}

#if defined(__SSE2__)

namespace {

inline __m128i Pair(int a, int b) {
  return _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(b) << 16) | static_cast<uint16_t>(a)));
}

// Eight 32-bit intermediates (two registers) to eight 16-bit channel values
// 0..255. The saturating pack keeps the order against the limits 0 and 4095,
// so clamping after it is clamping the exact sums.
[[gnu::always_inline]] inline __m128i Finish(__m128i lo, __m128i hi) {
  __m128i v = _mm_packs_epi32(lo, hi);
  v = _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(4095));
  return _mm_srai_epi16(v, 4);
}

// Eight pixels of one channel: madd of (y, c) pairs with (16, k).
[[gnu::always_inline]] inline __m128i Channel(__m128i y, __m128i c, __m128i k) {
  return Finish(_mm_madd_epi16(_mm_unpacklo_epi16(y, c), k), _mm_madd_epi16(_mm_unpackhi_epi16(y, c), k));
}

[[gnu::always_inline]] inline __m128i Green(__m128i y, __m128i cb, __m128i cr) {
  const __m128i kYCb = Pair(16, -9), kCr = Pair(-12, 0), z = _mm_setzero_si128();
  const __m128i lo =
      _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(y, cb), kYCb), _mm_madd_epi16(_mm_unpacklo_epi16(cr, z), kCr));
  const __m128i hi =
      _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(y, cb), kYCb), _mm_madd_epi16(_mm_unpackhi_epi16(cr, z), kCr));
  return Finish(lo, hi);
}

// Four pixels held as blue, green, red, 0 words to their 12 bytes.
[[gnu::always_inline]] inline void Store4(__m128i p, uint8_t* dst) {
  const __m128i lo3 = _mm_set1_epi64x(0x0000000000FFFFFFll), hi3 = _mm_set1_epi64x(0x00FFFFFF00000000ll);
  const __m128i q = _mm_or_si128(_mm_and_si128(p, lo3), _mm_srli_epi64(_mm_and_si128(p, hi3), 8));
  // q: six bytes at the bottom of each 64-bit half; close the gap between them.
  const __m128i packed = _mm_or_si128(_mm_and_si128(q, _mm_set_epi64x(0, 0x0000FFFFFFFFFFFFll)),
                                      _mm_srli_si128(_mm_and_si128(q, _mm_set_epi64x(-1, 0)), 2));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), packed);
  const int tail = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
  std::memcpy(dst + 8, &tail, 4);
}

// Sixteen pixels of blue, green and red bytes to 48 interleaved bytes.
[[gnu::always_inline]] inline void Store16(__m128i b, __m128i g, __m128i r, uint8_t* dst) {
  const __m128i z = _mm_setzero_si128();
  const __m128i bg_lo = _mm_unpacklo_epi8(b, g), bg_hi = _mm_unpackhi_epi8(b, g);
  const __m128i r_lo = _mm_unpacklo_epi8(r, z), r_hi = _mm_unpackhi_epi8(r, z);
  Store4(_mm_unpacklo_epi16(bg_lo, r_lo), dst);
  Store4(_mm_unpackhi_epi16(bg_lo, r_lo), dst + 12);
  Store4(_mm_unpacklo_epi16(bg_hi, r_hi), dst + 24);
  Store4(_mm_unpackhi_epi16(bg_hi, r_hi), dst + 36);
}

inline __m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

[[gnu::always_inline]] inline void Colour16(__m128i y0, __m128i y1, __m128i cb0, __m128i cb1, __m128i cr0, __m128i cr1,
                                            uint8_t* dst) {
  const __m128i kB = Pair(16, 24), kR = Pair(16, 20);
  const __m128i b = _mm_packus_epi16(Channel(y0, cb0, kB), Channel(y1, cb1, kB));
  const __m128i g = _mm_packus_epi16(Green(y0, cb0, cr0), Green(y1, cb1, cr1));
  const __m128i r = _mm_packus_epi16(Channel(y0, cr0, kR), Channel(y1, cr1, kR));
  Store16(b, g, r, dst);
}

}  // namespace

void JpegGreyRowSse2(const int16_t* y, int width, uint8_t* dst) {
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m128i v = _mm_packus_epi16(Load(y + x), Load(y + x + 8));
    Store16(v, v, v, dst + 3 * x);
  }
  JpegGreyRowScalar(y + x, width - x, dst + 3 * x);
}

void JpegColourRowH1Sse2(const int16_t* y, const int16_t* cb, const int16_t* cr, int width, uint8_t* dst) {
  int x = 0;
  for (; x + 16 <= width; x += 16)
    Colour16(Load(y + x), Load(y + x + 8), Load(cb + x), Load(cb + x + 8), Load(cr + x), Load(cr + x + 8), dst + 3 * x);
  JpegColourRowH1Scalar(y + x, cb + x, cr + x, width - x, dst + 3 * x);
}

void JpegColourRowH2Sse2(const int16_t* y, const int16_t* cb, const int16_t* cr, int width, uint8_t* dst) {
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m128i b = Load(cb + x / 2), r = Load(cr + x / 2);
    Colour16(Load(y + x), Load(y + x + 8), _mm_unpacklo_epi16(b, b), _mm_unpackhi_epi16(b, b), _mm_unpacklo_epi16(r, r),
             _mm_unpackhi_epi16(r, r), dst + 3 * x);
  }
  // x is even here, so the remaining pixels start on a chrominance sample.
  JpegColourRowH2Scalar(y + x, cb + x / 2, cr + x / 2, width - x, dst + 3 * x);
}

#endif
