// PT1 files of every version, keyed or not, at any position.
#include "formats/pt1.h"
#include "fuzz_picture_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture f(data, size, 24);
  Pt1Header h;
  if (!ReadPt1Header(f.file, &h)) return 0;
  int32_t operand = (f.key_byte & 3) == 0 ? -2 : (f.key_byte & 3) == 1 ? -1 : f.key_byte * 0x010101;
  int32_t x = f.x, y = f.y;
  PlacePt1((f.mode >> 4) % 3 - 1, h, &x, &y);
  PixelRect r;
  DrawPt1Pixels(f.file, f.Target(), x, y, ResolvePt1Key(operand, h), f.mode & 7, &r);
  f.CheckRect(r);
  f.CheckGuards();
  return 0;
}
