// The run-length code of keyed sprites. Codes: 0 end of the sprite, 1 a
// 32-bit count and that many units to draw, 2 end of a row (the next starts
// at the left edge), 3 a 32-bit count of units to skip. A unit is a pixel of
// an 8-bit sprite and a byte of a 24-bit one; the encoder only ever cuts
// 24-bit rows between whole pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/le_reader.h"

// Encodes one row of `units` units; the row ends in code 2, or in code 0
// when it is the last. Writes to `out` when it is not null. Returns the size.
uint64_t EncodeSpriteRow(const uint8_t* row, int32_t units, int unit_bytes, const uint8_t* key, bool last,
                         uint8_t* out);
// Encodes h rows of `units` units of `unit_bytes` bytes (1 or 3) each, rows
// `stride` bytes apart; units equal to `key` (unit_bytes bytes) are skipped.
// Writes to `out` when it is not null. Returns the encoded size.
uint64_t EncodeSprite(const uint8_t* rows, int64_t stride, int32_t units, int32_t h, int unit_bytes, const uint8_t* key,
                      uint8_t* out);

// Walks a code stream of n bytes, calling draw(row, column, bytes, count)
// for every run to draw (column and count in the stream's units). Stops at
// code 0, at an unknown code and where the stream ends.
template <class Draw>
void DecodeSprite(const uint8_t* d, size_t n, int bytes_per_unit, Draw draw) {
  size_t i = 0;
  int64_t row = 0, col = 0;
  auto count = [&](uint64_t* c) {
    if (n - i < 4) return false;
    *c = Le32(LeBytes<4>({d, n}, i));
    i += 4;
    return true;
  };
  while (i < n) {
    uint8_t code = d[i++];
    uint64_t c = 0;
    if (code == 1) {
      if (!count(&c)) return;
      uint64_t have = (n - i) / static_cast<uint64_t>(bytes_per_unit);
      if (c > have) c = have;
      draw(row, col, d + i, static_cast<int64_t>(c));
      i += static_cast<size_t>(c) * static_cast<size_t>(bytes_per_unit);
      col += static_cast<int64_t>(c);
    } else if (code == 2) {
      ++row;
      col = 0;
    } else if (code == 3) {
      if (!count(&c)) return;
      col += static_cast<int64_t>(c);
    } else {
      return;
    }
  }
}
