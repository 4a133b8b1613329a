// The text subsystem's steps in start-up, the engine reset and the run
// modes.
#pragma once

#include <cstdint>

struct Engine;

// The text font (size 16, face 0) and GlyphBitmap of width x height, with
// a Retry/Cancel box while the bitmap cannot be made. 1, or 0 when start-up
// cannot go on (the reason is logged).
int InitTextWindow(Engine& e, int32_t width, int32_t height);
// Run modes 5 (message), 6 (page wait) and 7 (selection) and the input
// reactions they need.
void RegisterTextModes(Engine& e);
// What the engine reset clears: double size, the page-full flag, the $C
// slots (not restored) and the wait mark's kind.
void ResetTextState(Engine& e);
