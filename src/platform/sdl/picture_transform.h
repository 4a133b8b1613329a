// Where the game picture sits in a window of any size: scaled to fit with its
// aspect ratio kept, centred (letterboxed), and the way back for the pointer.
#pragma once

struct PictureSize {
  int w = 0, h = 0;
};

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool whole = true;  // the scale is a whole number: nearest-neighbour keeps pixels sharp
};

PictureRect FitPicture(int target_w, int target_h, PictureSize picture);
// A window point to picture coordinates through the same transform. Points
// outside the picture keep going: negative, or beyond its size.
void WindowToPicture(const PictureRect& rect, PictureSize picture, int wx, int wy, int* px, int* py);
