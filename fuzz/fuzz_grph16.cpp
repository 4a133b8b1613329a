// Grph16 files with any transparency and palette offset, at any position.
#include "formats/grph.h"
#include "fuzz_picture_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture f(data, size, 8);
  // Decoding costs width x visible rows whatever the stream holds: keep the
  // sizes small so that every input runs quickly; the stream stays free.
  if (f.file.size() > 11) {
    f.file[9] = 0;   // width below 256 units
    f.file[11] = 0;  // height below 256
  }
  GrphHeader h;
  if (!ReadGrph16Header(f.file, &h)) return 0;
  int32_t operand = (f.key_byte & 3) == 0 ? -2 : (f.key_byte & 3) == 1 ? -1 : f.key_byte;
  int32_t x = f.x, y = f.y;
  PlaceGrph((f.mode & 3) - 1, h, &x, &y);
  uint8_t offset = static_cast<uint8_t>(f.mode & 0xf0);
  PixelRect r;
  DrawGrph16(f.file, h, f.Target(), x, y, Grph16Transparent(operand, h), offset, &r);
  f.CheckRect(r);
  f.CheckGuards();
  return 0;
}
