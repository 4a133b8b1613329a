// The icon library: IconData, the program runner that draws icon-library
// options of a selection, and their hit-rectangle lists.
#pragma once

#include <cstdint>

struct Engine;
struct IconState;

// Frees the old block; size 0 leaves none; otherwise a zero-filled block of
// size bytes. Offers Retry and Cancel while memory is short; 0 when
// cancelled (or for a negative size), else 1.
int IconAlloc(Engine& e, int32_t size);
void ReleaseIcons(Engine& e);

// Whole words of the block.
int64_t IconWords(const IconState& ic);
// Whether words index .. index + count - 1 all lie in the block.
bool IconRangeFits(const IconState& ic, int64_t index, int64_t count);

// Runs the records from word `start` until a -1 word, each as an animation
// slot runs it. A wait or jump word, a record that leaves the block, or a
// start outside it ends the program. The result of the last drawing (0 when
// nothing was drawn).
int32_t RunIconProgram(Engine& e, int32_t start);
// Whether (x, y) lies in one of the rectangles (left, top, width, height)
// listed from word `start` up to a left of -1.
bool IconListHit(const IconState& ic, int32_t start, int32_t x, int32_t y);

// What a selection calls for its icon-library options (`x` -3): option i's
// program of one image (0 normal, 1 highlighted, 2 pressed), its hit test,
// and the first rectangle of its list.
void DrawIconOption(Engine& e, int32_t option, int32_t image);
bool IconOptionHit(Engine& e, int32_t option, int32_t x, int32_t y);
bool IconOptionFirstRect(Engine& e, int32_t option, int32_t rect[4]);
