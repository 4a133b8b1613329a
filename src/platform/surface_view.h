// A read-only view of a top-down 8- or 24-bit surface for presenting.
#pragma once

#include <cstdint>

struct SurfaceView {
  const uint8_t* bits = nullptr;
  int width = 0, height = 0;
  int stride = 0;                     // bytes per row
  int depth = 24;                     // 8 or 24; 24-bit pixels are blue, green, red
  const uint32_t* colours = nullptr;  // 256 entries 0x00RRGGBB for 8-bit surfaces
};
