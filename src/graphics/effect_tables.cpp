/*
 * Fills two byte look-up tables by formula, the shift table as a global and the sine table on
 * first request.
 */
#include "graphics/effect_tables.h"

#include <cmath>

namespace {

constexpr EffectShiftTableT BuildShift() {
  EffectShiftTableT t{};
  for (int r = 0; r < 256; ++r)
    for (int v = 0; v < 256; ++v) {
      // Row 0 is all 255 and row 255 all 0; between them, r = 200 turns v = 100 into 0 and v = 200
      // into 55.
      const int x = v + 255 - 2 * r;
      t[r][v] = static_cast<uint8_t>(x < 0 ? 0 : x > 255 ? 255 : x);
    }
  return t;
}

EffectSineTableT BuildSine() {
  // The angle step the tables were made with, not 2 pi / 128 rounded
  // differently.
  constexpr double kStep = 0.04908738521234052;
  EffectSineTableT t{};
  // The cast truncates towards zero before 128 is added, keeping swings symmetric; row 31 spans 4
  // to 252, so the byte never wraps.
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 128; ++j) t[i][j] = static_cast<uint8_t>(static_cast<int>(std::sin(j * kStep) * i * 4) + 128);
  return t;
}

}  // namespace

const EffectShiftTableT kEffectShiftTable = BuildShift();

const EffectSineTableT& EffectSineTable() {
  static const EffectSineTableT table = BuildSine();
  return table;
}
