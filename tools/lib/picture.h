// A picture in the tools: top-down pixels, either true colour or indices
// into a palette.
#pragma once

#include <cstdint>
#include <vector>

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bgr;  // 3 bytes a pixel, rows width * 3 apart (true colour)
  bool indexed = false;
  std::vector<uint8_t> index;     // a byte a pixel (indexed)
  std::vector<uint32_t> palette;  // 0x00RRGGBB, up to 256 (indexed)

  // The true-colour form of an indexed picture (missing entries black).
  std::vector<uint8_t> Bgr() const {
    if (!indexed) return bgr;
    std::vector<uint8_t> o(index.size() * 3);
    for (size_t i = 0; i < index.size(); ++i) {
      uint32_t c = index[i] < palette.size() ? palette[index[i]] : 0;
      o[3 * i] = static_cast<uint8_t>(c);
      o[3 * i + 1] = static_cast<uint8_t>(c >> 8);
      o[3 * i + 2] = static_cast<uint8_t>(c >> 16);
    }
    return o;
  }
};
