// Bitmaps as plug-ins hand them over: an information block (the 40-byte
// header and its colour table) and a block of pixel rows. Checked in full
// before anything draws from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/plugin_abi.h"

enum class PluginDibCheck {
  kOk,
  kDamaged,     // a size, count or dimension that does not fit the blocks
  kCompressed,  // compression field not 0
  kBadDepth,    // bits per pixel other than 1, 4, 8 or 24
};

// Header size at least 40 and inside the block, width 1 to 16384, height
// non-zero and at most 16384 either way, one plane, the colour table (the
// header's count, or 2^bits when it says 0, at most 2^bits) inside the
// information block, and every row inside the bits block. Structure is
// checked before compression and depth, so the last two are only reported
// for a bitmap whose sizes are sound.
PluginDibCheck CheckPluginDib(std::span<const uint8_t> info, std::span<const uint8_t> bits);

// The largest side a plug-in's bitmap may have.
constexpr int kDibMaxPluginSide = 16384;

// Bytes of one stored row: bits per pixel x width rounded up to 4 bytes.
inline uint64_t DibRowBytes(int64_t width, int bits) { return (static_cast<uint64_t>(width) * bits + 31) / 32 * 4; }

// Allocates (malloc) and fills an information block with a 40-byte header
// for a bottom-up uncompressed bitmap and `table_entries` zeroed colour
// table entries. False when out of memory.
bool MakeDibInfo(int32_t width, int32_t height, int bits, uint32_t table_entries, QelboBlock* out);
