// The output level of a volume channel: volume (per mille) and fader
// (0..65535) combined as the mixer lines take them, in 64-bit arithmetic.
#pragma once

#include <cstdint>

constexpr uint32_t kVolumeMax = 1000;
constexpr uint32_t kFaderMax = 65535;

// L = min(volume × 65536 / 1000, 65535) with negative volumes as 0 and
// volumes above 1000 as 1000.
uint32_t VolumeLevel(int64_t volume);

// L × fader / 65535, a negative fader as 0: 0..65535.
uint32_t VolumeOutput(int64_t volume, int64_t fader);
