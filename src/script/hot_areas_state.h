// The hot areas: clickable rectangles of a window with a normal, a hover and
// a pressed image copied in from other windows.
#pragma once

#include <cstdint>

constexpr int kHotAreaCount = 256;

// The 16 fields of a record, in the order set_hot_area gives them.
enum HotField : int {
  kHotInUse,
  kHotCommand,
  kHotWindow,
  kHotX,
  kHotY,
  kHotWidth,
  kHotHeight,
  kHotNormalWin,  // each image: source window, source x, source y
  kHotNormalX,
  kHotNormalY,
  kHotHoverWin,
  kHotHoverX,
  kHotHoverY,
  kHotPressedWin,
  kHotPressedX,
  kHotPressedY,
  kHotFieldCount,
};

// A pressed source x of -2: the area shows its hover image but cannot be pressed.
constexpr int32_t kHotNoPress = -2;

struct HotAreaState {
  int32_t area[kHotAreaCount][kHotFieldCount] = {};
  int32_t active = 0;   // HotAreasActive
  int32_t current = 0;  // HotCurrent
  int32_t state = 0;    // HotState: 0 normal, 1 hover, 2 pressed
};
