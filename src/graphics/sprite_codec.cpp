/*
 * Splits each row into alternating runs of key and other units and writes them through Out, which
 * counts bytes even without a buffer. The same code can therefore measure a sprite in one pass and
 * write it in a second.
 */
#include "graphics/sprite_codec.h"

#include <cstring>

namespace {

struct Out {
  uint8_t* p;
  uint64_t n = 0;
  void Byte(uint8_t b) {
    if (p) p[n] = b;
    ++n;
  }
  void Count(uint64_t c) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(c >> (8 * i)));
  }
  void Bytes(const uint8_t* s, uint64_t c) {
    if (p) std::memcpy(p + n, s, c);
    n += c;
  }
};

}  // namespace

uint64_t EncodeSpriteRow(const uint8_t* row, int32_t units, int unit_bytes, const uint8_t* key, bool last,
                         uint8_t* out) {
  Out o{out};
  auto is_key = [&](int32_t i) {
    return std::memcmp(row + static_cast<int64_t>(i) * unit_bytes, key, static_cast<size_t>(unit_bytes)) == 0;
  };
  int32_t i = 0;
  while (i < units) {
    int32_t j = i;
    bool k = is_key(i);
    while (j < units && is_key(j) == k) ++j;
    uint64_t bytes = static_cast<uint64_t>(j - i) * static_cast<uint64_t>(unit_bytes);
    if (!k) {
      o.Byte(1);
      o.Count(bytes);  // 24-bit counts are bytes: whole pixels, three each
      o.Bytes(row + static_cast<int64_t>(i) * unit_bytes, bytes);
    } else if (j < units) {
      // With key 0, the 8-bit row 5 5 0 0 7 0 becomes a draw of 2 (7 bytes), a skip of 2 (5), a
      // draw of 1 (6) and the row code, 19 bytes in all.
      o.Byte(3);  // key pixels that end the row cost nothing
      o.Count(bytes);
    }
    i = j;
  }
  o.Byte(last ? 0 : 2);
  return o.n;
}

uint64_t EncodeSprite(const uint8_t* rows, int64_t stride, int32_t units, int32_t h, int unit_bytes, const uint8_t* key,
                      uint8_t* out) {
  uint64_t n = 0;
  for (int32_t r = 0; r < h; ++r)
    n += EncodeSpriteRow(rows + r * stride, units, unit_bytes, key, r + 1 == h, out ? out + n : nullptr);
  return n;
}
