// The two tables of the screen effects, fixed functions of their indexes,
// built once and shared read-only by every engine.
#pragma once

#include <array>
#include <cstdint>

using EffectSineTableT = std::array<std::array<uint8_t, 128>, 32>;
using EffectShiftTableT = std::array<std::array<uint8_t, 256>, 256>;

// [i][j] = trunc(sin(j * 2 pi / 128) * 4i) + 128: row i swings 4i around 128.
const EffectSineTableT& EffectSineTable();
// [r][v] = v + 255 - 2r clamped to 0..255.
extern const EffectShiftTableT kEffectShiftTable;
