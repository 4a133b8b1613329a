// The text area of a window record: its origin, cursor and background, the
// user-glyph strip read from a window, and the selection work surfaces.
#pragma once

#include <cstdint>

struct Engine;

// Text drawing as a script run starts it: horizontal writing.
void ResetTextDrawing(Engine& e);

void SetTextArea(Engine& e, int64_t n, int32_t x, int32_t y, int32_t w, int32_t h);
void TextHome(Engine& e, int64_t n);
void MoveTextArea(Engine& e, int64_t n, int32_t x, int32_t y);
// Clears the area with its background: a fill (back_mode 0), a keyed copy
// from the background window (1), nothing otherwise.
void ClearTextArea(Engine& e, int64_t n);
void MakeUserGlyphs(Engine& e, int64_t n);
// Windows 256-258 as memory surfaces of the selection size and `depth`.
// 1, or 0 when a creation failed.
int CreateSelectSurfaces(Engine& e, int32_t depth);
