/*
 * Clamps volume and fader, then scales by integer division: volume 500 gives 32768, which fader
 * 32767 turns into 16383.
 */
#include "media/volume_level.h"

#include <algorithm>

uint32_t VolumeLevel(int64_t volume) {
  int64_t v = std::clamp<int64_t>(volume, 0, kVolumeMax);
  return static_cast<uint32_t>(std::min<int64_t>(v * 65536 / 1000, 65535));
}

uint32_t VolumeOutput(int64_t volume, int64_t fader) {
  int64_t f = std::clamp<int64_t>(fader, 0, kFaderMax);
  return static_cast<uint32_t>(static_cast<int64_t>(VolumeLevel(volume)) * f / 65535);
}
