/*
 * Builds the tone and blend tables at compile time, so a pixel costs a lookup instead of a
 * multiplication.
 */
#include "graphics/blend_tables.h"

namespace {

constexpr LevelTableT BuildLevelTable() {
  LevelTableT t{};
  for (int l = 0; l < 256; ++l) {
    for (int v = 0; v < 256; ++v) {
      int out;
      if (l == 0) {
        out = 0;
      } else if (l < 128) {
        out = (l * v) >> 7;
      } else if (l == 128) {
        out = v;
      } else if (l < 255) {
        // Level 192 takes 55 to 55 + (64 × 200 >> 7) = 155.
        out = v + (((l - 128) * (255 - v)) >> 7);
      } else {
        out = 255;
      }
      t[l][v] = static_cast<uint8_t>(out);
    }
  }
  return t;
}

constexpr BlendTableT BuildBlendTable() {
  BlendTableT t{};
  for (int a = 0; a < 256; ++a) {
    for (int d = -255; d <= 255; ++d) {
      int step;
      if (a == 255) {
        step = d;
      } else if (d >= 0) {
        step = (a * d) >> 8;
      } else {
        // Shifting the magnitude rounds towards zero for both signs: weight 128 of -3 gives -1,
        // where shifting -384 would give -2.
        step = -((a * -d) >> 8);
      }
      t[a][d + 255] = static_cast<int8_t>(static_cast<uint8_t>(step & 0xff));
    }
  }
  return t;
}

}  // namespace

constinit const LevelTableT kLevelTable = BuildLevelTable();
constinit const BlendTableT kBlendTable = BuildBlendTable();
