// Writers of the engine's picture formats, for authors and tests. What they
// write decodes through the engine's readers to exactly the given pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

struct EncodeOptions {
  int32_t x = 0, y = 0;  // stored position (Grph16: a multiple of 8)
  int64_t key = -1;      // PT1: default key 0x00RRGGBB; Grph: transparent index; -1 none
  int pt1_version = 0;
};

// False with `why` when the picture does not fit the format.
bool EncodeBmp(const Picture& p, int bits, std::vector<uint8_t>* out, std::string* why);  // 8 or 24
bool EncodePt1(const Picture& p, const EncodeOptions& o, std::vector<uint8_t>* out, std::string* why);
bool EncodeGrph256(const Picture& p, const EncodeOptions& o, std::vector<uint8_t>* out, std::string* why);
bool EncodeGrph16(const Picture& p, const EncodeOptions& o, std::vector<uint8_t>* out, std::string* why);
