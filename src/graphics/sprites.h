// Chips (plain rectangles, 8- or 24-bit) and run-length sprites kept in the
// two banks, captured from windows and drawn back into them. Every draw
// clips against the destination surface and the stored picture; a missing
// entry draws nothing.
#pragma once

#include <cstdint>

struct Engine;

// Chip format words.
constexpr int32_t kChip24NoKey = static_cast<int32_t>(0x80000000u);
constexpr int32_t kChip24Keyed = 0x01000000;
// Put keys of chips.
constexpr int32_t kPutOwnKey = -1;
constexpr int32_t kPutNoKey = -2;

// Both return 1, or 0 when the memory cannot be had and the player cancels.
int ChipAlloc(Engine& e, int32_t size);
int SpriteAlloc(Engine& e, int32_t size);

int GetChip(Engine& e, int win, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h);
void PutChip(Engine& e, int32_t n, int win, int32_t dx, int32_t dy, int32_t key, int32_t sx, int32_t sy, int32_t w,
             int32_t h, int refresh);
// Draws chip n whole at (x, y) without refresh; its size goes to *w, *h
// (0 for a missing chip).
void DrawChipAt(Engine& e, int32_t n, int win, int64_t x, int64_t y, int32_t key, int32_t* w, int32_t* h);
// pieces: chip and key of top-left, top, top-right, left, centre, right,
// bottom-left, bottom, bottom-right.
void DrawChipFrame(Engine& e, int win, int32_t x, int32_t y, int32_t columns, int32_t rows, const int32_t pieces[18],
                   int refresh);

int GetSprite08(Engine& e, int win, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h);
int GetSprite24(Engine& e, int win, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h);
void PutSprite08(Engine& e, int32_t n, int win, int32_t x, int32_t y, int refresh);
void PutSprite24(Engine& e, int32_t n, int win, int32_t x, int32_t y, int refresh);
