// The 8 x 8 inverse transform: rows, shifted right by 5, then columns,
// shifted right by 8. Coefficients are sqrt(2) cos(k pi / 16) in units of
// 1/32; with the level shift folded into the DC predictor the column pass
// yields the sample value itself. Every sum is exact, so the plain and the
// SSE2 versions agree bit for bit.
#include "formats/jpeg_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

template <int kShift>
inline void Pass(const int32_t* in, int is, int32_t* out, int os) {
  const int32_t x0 = in[0], x1 = in[is], x2 = in[2 * is], x3 = in[3 * is];
  const int32_t x4 = in[4 * is], x5 = in[5 * is], x6 = in[6 * is], x7 = in[7 * is];
  const int32_t e0 = 32 * (x0 + x4), e1 = 32 * (x0 - x4);
  const int32_t e2 = 42 * x2 + 17 * x6, e3 = 17 * x2 - 42 * x6;
  const int32_t a0 = e0 + e2, a3 = e0 - e2, a1 = e1 + e3, a2 = e1 - e3;
  const int32_t o0 = 44 * x1 + 38 * x3 + 25 * x5 + 9 * x7;
  const int32_t o1 = 38 * x1 - 9 * x3 - 44 * x5 - 25 * x7;
  const int32_t o2 = 25 * x1 - 44 * x3 + 9 * x5 + 38 * x7;
  const int32_t o3 = 9 * x1 - 25 * x3 + 38 * x5 - 44 * x7;
  out[0] = (a0 + o0) >> kShift;
  out[7 * os] = (a0 - o0) >> kShift;
  out[os] = (a1 + o1) >> kShift;
  out[6 * os] = (a1 - o1) >> kShift;
  out[2 * os] = (a2 + o2) >> kShift;
  out[5 * os] = (a2 - o2) >> kShift;
  out[3 * os] = (a3 + o3) >> kShift;
  out[4 * os] = (a3 - o3) >> kShift;
}

}  // namespace

void JpegIdctScalar(const int16_t* coef, int16_t* out, size_t stride) {
  int32_t in[64];
  int32_t rows[64];
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) in[8 * v + u] = coef[8 * u + v];
  for (int v = 0; v < 8; ++v) {
    const int32_t* r = in + 8 * v;
    if ((r[1] | r[2] | r[3] | r[4] | r[5] | r[6] | r[7]) == 0) {
      // Only the first coefficient: 32 x0 >> 5 is x0 itself.
      for (int u = 0; u < 8; ++u) rows[8 * v + u] = r[0];
      continue;
    }
    Pass<5>(r, 1, rows + 8 * v, 1);
  }
  int32_t cols[64];
  for (int u = 0; u < 8; ++u) Pass<8>(rows + u, 8, cols + u, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) out[y * stride + x] = static_cast<int16_t>(cols[8 * y + x]);
}

#if defined(__SSE2__)

namespace {

// Multiplier pair for _mm_madd_epi16 on (a-lane, b-lane) interleaved words.
inline __m128i Pair(int a, int b) {
  return _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(b) << 16) | static_cast<uint16_t>(a)));
}

inline void Transpose(__m128i r[8]) {
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4);
  r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5);
  r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6);
  r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7);
  r[7] = _mm_unpackhi_epi64(b3, b7);
}

// Four lanes of the 1-D transform from interleaved input pairs.
template <int kShift>
inline void Butterfly(__m128i t04, __m128i t26, __m128i t13, __m128i t57, __m128i y[8]) {
  const __m128i e0 = _mm_madd_epi16(t04, Pair(32, 32)), e1 = _mm_madd_epi16(t04, Pair(32, -32));
  const __m128i e2 = _mm_madd_epi16(t26, Pair(42, 17)), e3 = _mm_madd_epi16(t26, Pair(17, -42));
  const __m128i a0 = _mm_add_epi32(e0, e2), a3 = _mm_sub_epi32(e0, e2);
  const __m128i a1 = _mm_add_epi32(e1, e3), a2 = _mm_sub_epi32(e1, e3);
  const __m128i o0 = _mm_add_epi32(_mm_madd_epi16(t13, Pair(44, 38)), _mm_madd_epi16(t57, Pair(25, 9)));
  const __m128i o1 = _mm_add_epi32(_mm_madd_epi16(t13, Pair(38, -9)), _mm_madd_epi16(t57, Pair(-44, -25)));
  const __m128i o2 = _mm_add_epi32(_mm_madd_epi16(t13, Pair(25, -44)), _mm_madd_epi16(t57, Pair(9, 38)));
  const __m128i o3 = _mm_add_epi32(_mm_madd_epi16(t13, Pair(9, -25)), _mm_madd_epi16(t57, Pair(38, -44)));
  y[0] = _mm_srai_epi32(_mm_add_epi32(a0, o0), kShift);
  y[7] = _mm_srai_epi32(_mm_sub_epi32(a0, o0), kShift);
  y[1] = _mm_srai_epi32(_mm_add_epi32(a1, o1), kShift);
  y[6] = _mm_srai_epi32(_mm_sub_epi32(a1, o1), kShift);
  y[2] = _mm_srai_epi32(_mm_add_epi32(a2, o2), kShift);
  y[5] = _mm_srai_epi32(_mm_sub_epi32(a2, o2), kShift);
  y[3] = _mm_srai_epi32(_mm_add_epi32(a3, o3), kShift);
  y[4] = _mm_srai_epi32(_mm_sub_epi32(a3, o3), kShift);
}

// The 1-D transform across the eight registers, lane by lane. The results
// fit 16 bits (see kJpegCoefLimit), so the packs never saturate.
template <int kShift>
inline void Pass(__m128i x[8]) {
  __m128i lo[8], hi[8];
  Butterfly<kShift>(_mm_unpacklo_epi16(x[0], x[4]), _mm_unpacklo_epi16(x[2], x[6]), _mm_unpacklo_epi16(x[1], x[3]),
                    _mm_unpacklo_epi16(x[5], x[7]), lo);
  Butterfly<kShift>(_mm_unpackhi_epi16(x[0], x[4]), _mm_unpackhi_epi16(x[2], x[6]), _mm_unpackhi_epi16(x[1], x[3]),
                    _mm_unpackhi_epi16(x[5], x[7]), hi);
  for (int n = 0; n < 8; ++n) x[n] = _mm_packs_epi32(lo[n], hi[n]);
}

}  // namespace

void JpegIdctSse2(const int16_t* coef, int16_t* out, size_t stride) {
  __m128i x[8];
  // Register u holds column u: each lane is a row and the register index
  // its coefficient, so the row pass works across registers.
  for (int u = 0; u < 8; ++u) x[u] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + 8 * u));
  Pass<5>(x);
  Transpose(x);
  Pass<8>(x);
  for (int y = 0; y < 8; ++y) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + y * stride), x[y]);
}

#endif
