// Colour conversion of decoded rows in units of 1/16: blue 16Y + 24Cb,
// green 16Y - 9Cb - 12Cr, red 16Y + 20Cr; below 0 gives 0, 4096 or more
// 255, otherwise the value shifted right by 4. Chrominance is repeated, not
// interpolated. Samples are the transform's, within kJpegSampleLimit.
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

// With 16 Y a multiple of 16, (16 Y + x) >> 4 is Y + (x >> 4) exactly, and
// the limits at 0 and 4096 become 0 and 256: each channel is Y plus an
// offset that depends on the chrominance alone, limited to 0..255. The
// offsets are formed in 32 bits and saturated to 16; since |Y| is at most
// kJpegSampleLimit, an offset saturated at 32767 still gives 255 and one at
// -32768 still 0, and the saturating add and pack limit the sum as the exact
// one would be.

namespace {

inline __m128i Pair(int a, int b) {
  return _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(b) << 16) | static_cast<uint16_t>(a)));
}

inline __m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The three offsets of eight chrominance samples.
struct Offsets {
  __m128i b, g, r;
};

[[gnu::always_inline]] inline Offsets ChromaOffsets(__m128i cb, __m128i cr) {
  const __m128i lo = _mm_unpacklo_epi16(cb, cr), hi = _mm_unpackhi_epi16(cb, cr);
  auto term = [&](__m128i k) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(lo, k), 4), _mm_srai_epi32(_mm_madd_epi16(hi, k), 4));
  };
  return {term(Pair(24, 0)), term(Pair(-9, -12)), term(Pair(0, 20))};
}

// Sixteen pixels of blue, green, red bytes to their 48 bytes and 2 more,
// which the next pixels overwrite.
[[gnu::always_inline]] inline void Store16Over(__m128i b, __m128i g, __m128i r, uint8_t* dst) {
  const __m128i z = _mm_setzero_si128();
  const __m128i bg_lo = _mm_unpacklo_epi8(b, g), bg_hi = _mm_unpackhi_epi8(b, g);
  const __m128i r_lo = _mm_unpacklo_epi8(r, z), r_hi = _mm_unpackhi_epi8(r, z);
  const __m128i lo3 = _mm_set1_epi64x(0x0000000000FFFFFFll), hi3 = _mm_set1_epi64x(0x0000FFFFFF000000ll);
  auto four = [&](__m128i p, uint8_t* d) {
    // Blue, green, red, 0 words; each 64-bit half becomes six bytes.
    const __m128i q = _mm_or_si128(_mm_and_si128(p, lo3), _mm_and_si128(_mm_srli_epi64(p, 8), hi3));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), q);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 6), _mm_unpackhi_epi64(q, q));
  };
  four(_mm_unpacklo_epi16(bg_lo, r_lo), dst);
  four(_mm_unpackhi_epi16(bg_lo, r_lo), dst + 12);
  four(_mm_unpacklo_epi16(bg_hi, r_hi), dst + 24);
  four(_mm_unpackhi_epi16(bg_hi, r_hi), dst + 36);
}

// The same without writing past the 48 bytes, for the end of a row.
[[gnu::always_inline]] inline void Store16(__m128i b, __m128i g, __m128i r, uint8_t* dst) {
  alignas(16) uint8_t tmp[64];
  Store16Over(b, g, r, tmp);
  std::memcpy(dst, tmp, 48);
}

// Sixteen pixels from their luminance and the offsets of each half.
[[gnu::always_inline]] inline void Colour16(__m128i y0, __m128i y1, const Offsets& o0, const Offsets& o1, uint8_t* dst,
                                            bool last) {
  const __m128i b = _mm_packus_epi16(_mm_adds_epi16(y0, o0.b), _mm_adds_epi16(y1, o1.b));
  const __m128i g = _mm_packus_epi16(_mm_adds_epi16(y0, o0.g), _mm_adds_epi16(y1, o1.g));
  const __m128i r = _mm_packus_epi16(_mm_adds_epi16(y0, o0.r), _mm_adds_epi16(y1, o1.r));
  if (last) {
    Store16(b, g, r, dst);
  } else {
    Store16Over(b, g, r, dst);
  }
}

}  // namespace

void JpegGreyRowSse2(const int16_t* y, int width, uint8_t* dst) {
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m128i v = _mm_packus_epi16(Load(y + x), Load(y + x + 8));
    if (x + 16 < width) {
      Store16Over(v, v, v, dst + 3 * x);
    } else {
      Store16(v, v, v, dst + 3 * x);
    }
  }
  JpegGreyRowScalar(y + x, width - x, dst + 3 * x);
}

void JpegColourRowH1Sse2(const int16_t* y, const int16_t* cb, const int16_t* cr, int width, uint8_t* dst) {
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const Offsets o0 = ChromaOffsets(Load(cb + x), Load(cr + x));
    const Offsets o1 = ChromaOffsets(Load(cb + x + 8), Load(cr + x + 8));
    Colour16(Load(y + x), Load(y + x + 8), o0, o1, dst + 3 * x, x + 16 == width);
  }
  JpegColourRowH1Scalar(y + x, cb + x, cr + x, width - x, dst + 3 * x);
}

void JpegColourRowH2Sse2(const int16_t* y, const int16_t* cb, const int16_t* cr, int width, uint8_t* dst) {
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const Offsets o = ChromaOffsets(Load(cb + x / 2), Load(cr + x / 2));
    const Offsets o0 = {_mm_unpacklo_epi16(o.b, o.b), _mm_unpacklo_epi16(o.g, o.g), _mm_unpacklo_epi16(o.r, o.r)};
    const Offsets o1 = {_mm_unpackhi_epi16(o.b, o.b), _mm_unpackhi_epi16(o.g, o.g), _mm_unpackhi_epi16(o.r, o.r)};
    Colour16(Load(y + x), Load(y + x + 8), o0, o1, dst + 3 * x, x + 16 == width);
  }
  // x is even here, so the remaining pixels start on a chrominance sample.
  JpegColourRowH2Scalar(y + x, cb + x / 2, cr + x / 2, width - x, dst + 3 * x);
}

#endif
