// A picture's palette as data: which entries the file defines and their
// colours. Where it goes (the game palette, variables, nowhere) is the
// caller's business.
#pragma once

#include <cstdint>

struct PicturePalette {
  uint32_t rgb[256] = {};  // 0x00RRGGBB
  bool defined[256] = {};
  int count = 0;  // entries the file holds (defined or not)
};
