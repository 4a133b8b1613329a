// BMP files into a 24-bit and an 8-bit surface: no read past the file, no
// write outside the surface, whatever the headers claim.
#include "formats/bmp.h"
#include "fuzz_picture_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture f(data, size, 24);
  int32_t keys[] = {-1, 0, 0x00ffffff, static_cast<int32_t>(f.key_byte * 0x010101)};
  Dib d;
  if (ReadBmpFile(f.file, DibUse::kTrueColour, &d) == DibCheck::kOk) {
    f.CheckRect(DrawDib(d, f.Target(), f.x, f.y, keys[f.mode & 3]));
    f.CheckGuards();
  }
  FuzzPicture g(data, size, 8);
  if (ReadBmpFile(g.file, DibUse::kIndexed8, &d) == DibCheck::kOk) {
    g.CheckRect(DrawDibIndices(d, g.Target()));
    PicturePalette pal;
    DibPalette(d, &pal);
    if (pal.count > 256) std::abort();
    g.CheckGuards();
  }
  return 0;
}
