// The JPEG decoder's per-block transform and per-row colour conversion, in a
// plain version and an SSE2 version that give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Dequantised coefficients are limited to this magnitude. Real pictures stay
// far below it (at most about 4096); with it the row pass of the transform
// stays inside 16 bits (239 x 4387 / 32 < 32768) and nothing overflows.
constexpr int kJpegCoefLimit = 4387;
// The largest magnitude of a sample out of the transform: 239 is the sum of
// the magnitudes of the coefficients of one output, so the row pass gives at
// most 239 x 4387 >> 5 and the column pass 239 x 32766 >> 8, rounded down.
constexpr int kJpegSampleLimit = (239 * ((239 * kJpegCoefLimit + 31) / 32) + 255) / 256;
static_assert(kJpegSampleLimit == 30591);

struct JpegKernelSet {
  // 64 dequantised coefficients column by column (coef[8 u + v] holds
  // horizontal frequency u, vertical frequency v) to 8 x 8 signed samples,
  // rows written `stride` apart.
  void (*idct)(const int16_t* coef, int16_t* out, size_t stride);
  // `width` grey samples to blue, green, red bytes. The colour kernels take
  // samples within kJpegSampleLimit.
  void (*grey_row)(const int16_t* y, int width, uint8_t* dst);
  // `width` pixels; each chrominance sample covers one (h1) or two (h2)
  // luminance samples of the row.
  void (*colour_row_h1)(const int16_t* y, const int16_t* cb, const int16_t* cr, int width, uint8_t* dst);
  void (*colour_row_h2)(const int16_t* y, const int16_t* cb, const int16_t* cr, int width, uint8_t* dst);
};

const JpegKernelSet& JpegScalarKernels();
// SSE2 where the build targets it, otherwise the plain set.
const JpegKernelSet& JpegFastKernels();

// The members of the sets.
void JpegIdctScalar(const int16_t* coef, int16_t* out, size_t stride);
void JpegGreyRowScalar(const int16_t* y, int width, uint8_t* dst);
void JpegColourRowH1Scalar(const int16_t* y, const int16_t* cb, const int16_t* cr, int width, uint8_t* dst);
void JpegColourRowH2Scalar(const int16_t* y, const int16_t* cb, const int16_t* cr, int width, uint8_t* dst);
#if defined(__SSE2__)
void JpegIdctSse2(const int16_t* coef, int16_t* out, size_t stride);
void JpegGreyRowSse2(const int16_t* y, int width, uint8_t* dst);
void JpegColourRowH1Sse2(const int16_t* y, const int16_t* cb, const int16_t* cr, int width, uint8_t* dst);
void JpegColourRowH2Sse2(const int16_t* y, const int16_t* cb, const int16_t* cr, int width, uint8_t* dst);
#endif
// The plain colour formulas for one pixel, shared by both sets.
inline uint8_t JpegClamp16ths(int32_t t) { return t < 0 ? 0 : t >= 4096 ? 255 : static_cast<uint8_t>(t >> 4); }
inline void JpegColourPixel(int32_t y, int32_t cb, int32_t cr, uint8_t* bgr) {
  bgr[0] = JpegClamp16ths(16 * y + 24 * cb);
  bgr[1] = JpegClamp16ths(16 * y - 9 * cb - 12 * cr);
  bgr[2] = JpegClamp16ths(16 * y + 20 * cr);
}
inline uint8_t JpegClampGrey(int32_t y) { return y < 0 ? 0 : y > 255 ? 255 : static_cast<uint8_t>(y); }
