// The transition pattern sets as pictures: GetCopyPat captures a set from a
// 64 x 8 area of a window (eight 8 x 8 masks side by side), SetCopyPat draws
// one into such an area.
#pragma once

#include <cstdint>

struct Engine;

// Pattern numbers are the transition effects the sets serve: 2-17.
constexpr int32_t kFirstPatternNumber = 2;
constexpr int32_t kLastPatternNumber = 17;

// A pixel's bit is set where the pixel's byte differs from the key's low
// byte. 1, or 0 when the window has no surface, the number is outside 2-17
// or nothing of the area lies inside the window; then the set is unchanged.
int GetCopyPat(Engine& e, int win, int32_t key, int32_t number, int32_t x, int32_t y);
// Adds the base's low byte plus the pattern bit to every pixel byte of the
// area (modulo 256), then shows the area. Results as GetCopyPat.
int SetCopyPat(Engine& e, int win, int32_t base, int32_t number, int32_t x, int32_t y);

// Row r (0-7) of a mask in the table's word layout: byte 0 of w0, bytes
// 3..0 of w1, bytes 3..1 of w0.
uint8_t PatternMaskRow(const uint32_t mask[2], int r);
void SetPatternMaskRow(uint32_t mask[2], int r, uint8_t bits);
