// Baseline sequential JPEG with Huffman coding, decoded with the engine's own
// integer transform and colour formulas into a bottom-up 24-bit bitmap.
// Pure: bytes in, a bitmap block out, no engine state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

enum : int {
  kJpegOk = 0,
  kJpegNoMemory = 101,
  kJpegDamaged = 105,     // damaged, truncated or an unsupported component layout
  kJpegNotBaseline = 106  // a frame type other than baseline
};

constexpr size_t kJpegInfoHeaderSize = 40;
// Pictures larger than this on either side are refused as damaged.
constexpr int kJpegMaxDimension = 16384;

// One block: a 40-byte bitmap information header (positive height, 24 bits,
// no compression) followed by the rows, bottom row first, each `stride`
// bytes (3 x width rounded up to 4) of blue, green, red. The block has room
// for height + 15 rows; every byte of it is defined.
struct JpegBitmap {
  std::unique_ptr<uint8_t[]> block;
  size_t block_size = 0;
  int width = 0;
  int height = 0;
  size_t stride = 0;

  const uint8_t* Header() const { return block.get(); }
  const uint8_t* Bits() const { return block.get() + kJpegInfoHeaderSize; }
  uint8_t* Bits() { return block.get() + kJpegInfoHeaderSize; }
};

// The transform and colour kernels: the SSE2 ones where the processor has
// them, or the plain ones, which give the same bytes.
enum class JpegKernels { kFast, kScalar };

// Decodes a whole file image. On failure `out` is left empty.
int JpegDecode(std::span<const uint8_t> file, JpegBitmap* out, JpegKernels kernels = JpegKernels::kFast);
