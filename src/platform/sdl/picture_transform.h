// Where the game picture sits in a window of any size, and the way back for
// the pointer. The picture is the main window's client area at the size the
// engine set (window 0 times the zoom); the OS window may differ from it in
// full screen or when the window manager chose another size.
#pragma once

#include "platform/present_options.h"

struct PictureSize {
  int w = 0, h = 0;
};

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool whole = true;  // the scale is a whole number: nearest-neighbour keeps pixels sharp
};

// Scaled to fit with its aspect ratio kept, centred (letterboxed).
PictureRect FitPicture(int target_w, int target_h, PictureSize picture);
// The picture placed by the player's scale mode: integer falls back to fit
// when not even one whole copy fits; stretch fills the target.
PictureRect PlacePicture(int target_w, int target_h, PictureSize picture, ScaleMode mode);
// A window point to picture coordinates through the same transform. Points
// outside the picture keep going: negative, or beyond its size.
void WindowToPicture(const PictureRect& rect, PictureSize picture, int wx, int wy, int* px, int* py);
