/*
 * Checks an information block and a pixel block against each other before a bitmap is used, and
 * builds new information blocks for decoders. Both halves read and write the header at fixed
 * little-endian offsets, whatever the host's byte order, and share the row size from DibRowBytes.
 */
#include "formats/plugin_dib.h"

#include <cstdlib>
#include <cstring>

namespace {

// The cast keeps a top byte of 128 or more from being shifted into the sign bit of an int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr int64_t kMaxSide = kDibMaxPluginSide;

}  // namespace

PluginDibCheck CheckPluginDib(std::span<const uint8_t> info, std::span<const uint8_t> bits) {
  if (info.size() < 40) return PluginDibCheck::kDamaged;
  const uint8_t* h = info.data();
  const uint32_t header = Le32(h);
  const int64_t width = static_cast<int32_t>(Le32(h + 4));
  // Held in 64 bits so that negating even the lowest 32-bit height cannot overflow.
  const int64_t height = static_cast<int32_t>(Le32(h + 8));
  const int depth = Le16(h + 14);
  if (header < 40 || header > info.size()) return PluginDibCheck::kDamaged;
  if (width < 1 || width > kMaxSide || height == 0 || height > kMaxSide || height < -kMaxSide)
    return PluginDibCheck::kDamaged;
  if (Le16(h + 12) != 1) return PluginDibCheck::kDamaged;
  if (depth <= 8) {
    const uint64_t most = depth == 0 ? 0 : uint64_t{1} << depth;
    const uint64_t used = Le32(h + 32);
    const uint64_t entries = used != 0 ? used : most;
    // A count of 0 at 8 bits means 256 entries, so a 40-byte header needs a block of 1064 bytes.
    if (entries > most || header + 4 * entries > info.size()) return PluginDibCheck::kDamaged;
  }
  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
  // Depth 0 has no row size to test and falls through to kBadDepth.
  if (depth > 0 && DibRowBytes(width, depth) * rows > bits.size()) return PluginDibCheck::kDamaged;
  if (Le32(h + 16) != 0) return PluginDibCheck::kCompressed;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return PluginDibCheck::kBadDepth;
  return PluginDibCheck::kOk;
}

bool MakeDibInfo(int32_t width, int32_t height, int bits, uint32_t table_entries, QelboBlock* out) {
  const size_t size = 40 + 4 * static_cast<size_t>(table_entries);
  // Zeroed memory supplies the compression field and the colour table, neither of which is written
  // below.
  auto* p = static_cast<uint8_t*>(std::calloc(1, size));
  if (p == nullptr) return false;
  Put32(p, 40);
  Put32(p + 4, static_cast<uint32_t>(width));
  Put32(p + 8, static_cast<uint32_t>(height));
  p[12] = 1;
  p[14] = static_cast<uint8_t>(bits);
  Put32(p + 20, static_cast<uint32_t>(DibRowBytes(width, bits) * static_cast<uint64_t>(height < 0 ? -height : height)));
  Put32(p + 32, table_entries);
  out->data = p;
  out->size = size;
  return true;
}
