/*
 * Works out where the picture lies in a window and maps window points back into it. Placement and
 * pointer mapping share one PictureRect, so clicks match what is drawn as long as both use the
 * same one. Products are taken in 64 bits to avoid overflow.
 */
#include "platform/sdl/picture_transform.h"

#include <cstdint>

namespace {

// Rounds towards minus infinity where C++ rounds towards zero: -1 / 2 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

PictureRect FitPicture(int target_w, int target_h, PictureSize picture) {
  PictureRect r;
  if (picture.w <= 0 || picture.h <= 0 || target_w <= 0 || target_h <= 0) {
    r.w = picture.w > 0 ? picture.w : 0;
    r.h = picture.h > 0 ? picture.h : 0;
    return r;
  }
  int64_t tw = target_w, th = target_h, pw = picture.w, ph = picture.h;
  if (tw * ph <= th * pw) {  // the width limits the scale
    r.w = target_w;
    // Adding half the divisor rounds to nearest. In the other branch, 640x480 in 1920x1080 becomes
    // 1440x1080 at x = 240, and 1080 % 480 is not 0, so `whole` is false.
    r.h = static_cast<int>((ph * tw * 2 + pw) / (pw * 2));
    r.whole = tw % pw == 0;
  } else {
    r.h = target_h;
    r.w = static_cast<int>((pw * th * 2 + ph) / (ph * 2));
    r.whole = th % ph == 0;
  }
  if (r.w < 1) r.w = 1;
  if (r.h < 1) r.h = 1;
  r.x = (target_w - r.w) / 2;
  r.y = (target_h - r.h) / 2;
  return r;
}

PictureRect PlacePicture(int target_w, int target_h, PictureSize picture, ScaleMode mode) {
  if (picture.w <= 0 || picture.h <= 0 || target_w <= 0 || target_h <= 0)
    return FitPicture(target_w, target_h, picture);
  PictureRect r;
  if (mode == ScaleMode::kStretch) {
    r.w = target_w;
    r.h = target_h;
    r.whole = target_w % picture.w == 0 && target_h % picture.h == 0;
    return r;
  }
  if (mode == ScaleMode::kInteger) {
    // The smaller ratio wins: 640x480 in 1920x1080 gives min(3, 2) = 2, a 1280x960 picture at
    // (320, 60).
    int k = target_w / picture.w < target_h / picture.h ? target_w / picture.w : target_h / picture.h;
    if (k < 1) return FitPicture(target_w, target_h, picture);
    r.w = picture.w * k;
    r.h = picture.h * k;
    r.x = (target_w - r.w) / 2;
    r.y = (target_h - r.h) / 2;
    return r;
  }
  return FitPicture(target_w, target_h, picture);
}

// The floor keeps the point just left of the picture at -1; plain division would put it in column
// 0. Without a usable rectangle the point passes through unchanged.
void WindowToPicture(const PictureRect& rect, PictureSize picture, int wx, int wy, int* px, int* py) {
  if (rect.w <= 0 || rect.h <= 0 || picture.w <= 0 || picture.h <= 0) {
    *px = wx;
    *py = wy;
    return;
  }
  *px = static_cast<int>(FloorDiv(int64_t{wx - rect.x} * picture.w, rect.w));
  *py = static_cast<int>(FloorDiv(int64_t{wy - rect.y} * picture.h, rect.h));
}
