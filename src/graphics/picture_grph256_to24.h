// grph_lib 35: a 256-colour picture (Grph256, or an 8-bit BMP) drawn into a
// 24-bit window through the picture's own colours, leaving the game palette
// alone.
#pragma once

#include <cstdint>

#include "formats/draw_target.h"

struct Engine;

// Key -2: no transparency; -1: the picture's own transparent index; any
// other value: that index. Placement as the 8-bit loads take it (-1 the
// stored position, 0 (x, y), else the sum); an 8-bit BMP is placed at the
// window's top-left corner as the 8-bit loads place it. *placed receives
// the picture's position and full size. False after a failure that stops
// the program (the boxes are shown).
[[nodiscard]] bool LoadGrph256To24(Engine& e, int win, int32_t key, int32_t placement, int32_t x, int32_t y,
                                   const char* name, PixelRect* placed);
