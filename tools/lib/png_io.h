// PNG files as pictures: palette PNGs stay indexed, everything else is read
// as true colour (alpha dropped).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

bool DecodePng(const std::vector<uint8_t>& file, Picture* out, std::string* why);
bool EncodePng(const Picture& p, std::vector<uint8_t>* out, std::string* why);
inline bool LooksLikePng(const std::vector<uint8_t>& f) {
  return f.size() >= 8 && f[0] == 0x89 && f[1] == 'P' && f[2] == 'N' && f[3] == 'G';
}
