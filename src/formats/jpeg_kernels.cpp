// The two kernel sets the decoder chooses from.
#include "formats/jpeg_kernels.h"

// The table is a constexpr static, so callers may keep the returned reference for the whole run.
const JpegKernelSet& JpegScalarKernels() {
  static constexpr JpegKernelSet kSet = {JpegIdctScalar, JpegGreyRowScalar, JpegColourRowH1Scalar,
                                         JpegColourRowH2Scalar};
  return kSet;
}

const JpegKernelSet& JpegFastKernels() {
#if defined(__SSE2__)
  // Order must follow the fields of JpegKernelSet: the H1 and H2 rows share a signature, so
  // swapping them would still compile.
  static constexpr JpegKernelSet kSet = {JpegIdctSse2, JpegGreyRowSse2, JpegColourRowH1Sse2, JpegColourRowH2Sse2};
  return kSet;
#else
  return JpegScalarKernels();
#endif
}
