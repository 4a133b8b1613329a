// One cell of message text, or one option text, drawn into a window's
// surface with its decoration: bold, shadow and the cell background.
#pragma once

#include <cstdint>

struct Engine;

// Draws the character at p with its pen at (x, y) (in vertical writing x is
// the column's right edge); the drawn rectangle goes to the screen when
// `refresh` is set and the window is a real one. Returns the character's
// byte length, 0 at the end of the text.
int32_t DrawChar(Engine& e, int32_t win, const char* p, int32_t x, int32_t y, bool refresh);
// A whole option text at (x, y) as one line (in vertical writing the
// characters stacked downwards), no control characters, no wrapping.
void DrawOptionText(Engine& e, int32_t win, const char* text, int32_t x, int32_t y);
