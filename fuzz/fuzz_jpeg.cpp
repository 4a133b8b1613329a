// The JPEG decoder on arbitrary bytes and on mutations of encoder output:
// no crash, a result it documents, an output block that matches its header,
// and the SSE2 and plain kernels giving the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a read past the file is caught.
  std::vector<uint8_t> file(data, data + size);
  std::span<const uint8_t> in(file.data(), file.size());
  JpegBitmap fast, plain;
  const int r = JpegDecode(in, &fast, JpegKernels::kFast);
  if (r != kJpegOk && r != kJpegNoMemory && r != kJpegDamaged && r != kJpegNotBaseline) std::abort();
  if (JpegDecode(in, &plain, JpegKernels::kScalar) != r) std::abort();
  if (r != kJpegOk) {
    if (fast.block != nullptr) std::abort();
    return 0;
  }
  if (fast.width < 1 || fast.height < 1 || fast.width > kJpegMaxDimension || fast.height > kJpegMaxDimension)
    std::abort();
  if (fast.block_size != kJpegInfoHeaderSize + fast.stride * (static_cast<size_t>(fast.height) + 15)) std::abort();
  if (plain.block_size != fast.block_size || std::memcmp(fast.block.get(), plain.block.get(), fast.block_size) != 0)
    std::abort();
  return 0;
}
