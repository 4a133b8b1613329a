// Writing a rectangle of a display window as a BMP file (save_grph).
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/rect.h"

struct Engine;
struct Surface;

// The rectangle clipped to the surface; empty (w or h 0) when nothing of it
// lies inside.
Rect ClipToSurface(const Surface& s, Rect r);

// The file's bytes for rectangle r (already clipped) of s: an 8-bit surface
// with the 256 colours given (0x00RRGGBB) as its colour table, any other as
// 24 bits; bottom row first, rows padded to 4 bytes, two zero bytes at the
// end, counted in the file size.
std::vector<uint8_t> WindowBmpBytes(const Surface& s, const uint32_t colours[256], Rect r);

enum class SaveGrph { kSaved, kNothing, kWriteFailed };

// SaveWindowBmp: the clipped rectangle of window `win` through the atomic
// write of the file layer. kNothing when the window has no surface or
// nothing of the rectangle lies inside it (no file is written); kWriteFailed
// after the file layer's Retry/Cancel boxes (when ask).
SaveGrph SaveWindowBmp(Engine& e, int win, Rect r, const char* name, bool ask);
