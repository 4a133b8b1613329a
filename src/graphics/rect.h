// Rectangles and points of display windows as scripts give them, and the
// named flags of the blits. Values are taken as they come: every blit clips
// against the surfaces it touches.
#pragma once

#include <cstdint>

struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// A point of window `win`: where a copy reads or lands.
struct WinPoint {
  int win = 0;
  int32_t x = 0, y = 0;
};

// A rectangle of window `win`.
struct WinRect {
  int win = 0;
  Rect r;

  constexpr WinPoint Origin() const { return {win, r.x, r.y}; }
  // The rectangle of the same size at p.
  constexpr WinRect At(WinPoint p) const { return {p.win, {p.x, p.y, r.w, r.h}}; }
};

// How a colour number is read: a palette index through BaseColours, or a
// COLORREF (0x00BBGGRR).
enum class ColourForm : uint8_t { kIndex, kColorref };

// Whether a blit shows its rectangle on the screen afterwards (a real window
// only).
enum class Refresh : uint8_t { kNo, kYes };
