/*
 * Checks tables of worked cases: FitPicture must centre the largest rectangle of the picture's
 * shape in a target, and WindowToPicture must undo that placement, even for points off the
 * picture.
 */
#include <gtest/gtest.h>

#include "platform/sdl/picture_transform.h"

TEST(PictureTransform, FitsKeepingTheAspectRatio) {
  struct Case {
    int tw, th, pw, ph;
    PictureRect want;
  };
  // For 1280x1000 the height would allow 2.08 but the width only 2, so the picture is 1280x960 and
  // the 40 spare rows split into 20 above and below. A 0x0 target yields the picture's own size.
  const Case cases[] = {
      {640, 480, 640, 480, {0, 0, 640, 480, true}},     {1280, 960, 640, 480, {0, 0, 1280, 960, true}},
      {1280, 1000, 640, 480, {0, 20, 1280, 960, true}},  // bands above and below
      {800, 480, 640, 480, {80, 0, 640, 480, true}},     // bands left and right
      {960, 720, 640, 480, {0, 0, 960, 720, false}},     // 1.5: smoothed
      {320, 240, 640, 480, {0, 0, 320, 240, false}},    {1000, 750, 640, 480, {0, 0, 1000, 750, false}},
      {0, 0, 640, 480, {0, 0, 640, 480, true}},  // minimised window
  };
  for (const Case& c : cases) {
    PictureRect r = FitPicture(c.tw, c.th, {c.pw, c.ph});
    EXPECT_EQ(r.x, c.want.x) << c.tw << "x" << c.th;
    EXPECT_EQ(r.y, c.want.y) << c.tw << "x" << c.th;
    EXPECT_EQ(r.w, c.want.w) << c.tw << "x" << c.th;
    EXPECT_EQ(r.h, c.want.h) << c.tw << "x" << c.th;
    EXPECT_EQ(r.whole, c.want.whole) << c.tw << "x" << c.th;
  }
}

TEST(PictureTransform, PointerMapsBackOutsideThePictureToo) {
  PictureSize pic{640, 480};
  PictureRect r = FitPicture(1280, 1000, pic);  // scale 2 at y = 20
  struct Case {
    int wx, wy, x, y;
  };
  // Division must round down: window y 19 lies one row above the picture, and -1 / 2 has to give
  // -1, since truncating to 0 would hit the top row.
  const Case cases[] = {
      {0, 20, 0, 0},         {1, 21, 0, 0},  {2, 22, 1, 1},
      {1279, 979, 639, 479}, {0, 0, 0, -10}, {0, 19, 0, -1},  // the band above: negative, not clamped
      {1300, 999, 650, 489},                                  // beyond the picture
  };
  for (const Case& c : cases) {
    int x = 0, y = 0;
    WindowToPicture(r, pic, c.wx, c.wy, &x, &y);
    EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
    EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
  }
}
