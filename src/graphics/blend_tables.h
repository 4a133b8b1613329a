// The tone and blend tables: fixed functions of their indexes, built once at
// compile time and shared read-only by every engine.
#pragma once

#include <array>
#include <cstdint>

using LevelTableT = std::array<std::array<uint8_t, 256>, 256>;
using BlendTableT = std::array<std::array<int8_t, 511>, 256>;  // [weight][difference + 255]

// LevelTable[l][v]: level 128 leaves v, lower darken towards 0, higher
// brighten towards 255.
extern const LevelTableT kLevelTable;
// BlendTable[a][d + 255]: moves by a/256 of d, exactly d at a = 255. Stored
// as the low byte of the signed step so that p + step stays a byte.
extern const BlendTableT kBlendTable;

inline uint8_t Blend(uint8_t p, uint8_t q, uint8_t a) { return static_cast<uint8_t>(p + kBlendTable[a][q - p + 255]); }
