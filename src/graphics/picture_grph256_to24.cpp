// The picture is decoded into an 8-bit work canvas of the window's size
// first, so that the codes' copies from earlier output see the picture's own
// indices; the visible pixels are then converted through its colours.
#include "graphics/picture_grph256_to24.h"

#include <vector>

#include "formats/bmp.h"
#include "formats/grph.h"
#include "graphics/picture_load.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "storage/load_file.h"

namespace {

constexpr int kWarnOk = kBoxOk | kBoxIconWarning;

// The rows are packed, with the stride equal to the width, and all pixels start at index 0. The
// target points into bytes, so a copied Canvas would still draw into the buffer of the first.
struct Canvas {
  std::vector<uint8_t> bytes;
  DrawTarget t;
  explicit Canvas(const Surface& s) : bytes(static_cast<size_t>(s.width) * s.height) {
    t = {bytes.data(), s.width, s.height, s.width, 8};
  }
};

// The canvas's rectangle r into the 24-bit surface, index `transparent`
// (-1: none) left out.
void Convert(const Canvas& c, const PicturePalette& p, int32_t transparent, PixelRect r, Surface& s) {
  // Nothing is clipped here: r must lie inside both canvas and surface. They have the same size,
  // and r is the rectangle the drawing call reports.
  for (int32_t y = r.y; y < r.y + r.h; ++y) {
    const uint8_t* src = c.t.Row(y) + r.x;
    uint8_t* dst = s.pixels.get() + static_cast<size_t>(y) * s.stride + static_cast<size_t>(r.x) * 3;
    for (int32_t i = 0; i < r.w; ++i, dst += 3) {
      // The index is 0-255, so -1 matches nothing and every pixel is written.
      if (src[i] == transparent) continue;
      const uint32_t rgb = p.rgb[src[i]];
      // Bytes go out blue first: 0x112233 is stored as 33, 22, 11.
      dst[0] = static_cast<uint8_t>(rgb);
      dst[1] = static_cast<uint8_t>(rgb >> 8);
      dst[2] = static_cast<uint8_t>(rgb >> 16);
    }
  }
}

// True only for a usable bitmap; otherwise the matching box is shown and the load fails.
bool BmpFailure(Engine& e, const char* name, DibCheck c) {
  switch (c) {
    case DibCheck::kOk:
      return true;
    case DibCheck::kBadPlanes:
      ErrorBox(e, ".bmp file が 1plane 以外です", kWarnOk);
      break;
    case DibCheck::kBadDepth:
      ErrorBox(e, ".bmp file が 8bit color 以外です", kWarnOk);
      break;
    case DibCheck::kCompressed:
      ErrorBox(e, ".bmp file が 圧縮されています", kWarnOk);
      break;
    case DibCheck::kDamaged:
      ErrorBox2(e, name, " の画像が壊れています", kWarnOk);
      break;
  }
  return false;
}

}  // namespace

bool LoadGrph256To24(Engine& e, int win, int32_t key, int32_t placement, int32_t x, int32_t y, const char* name,
                     PixelRect* placed) {
  *placed = {};
  std::vector<uint8_t> file;
  if (!LoadFile(e, name, file, 2)) return false;
  Surface* s = WinSurface(e, win);
  // An unsuitable surface is treated like a missing one. The file is still read and checked, so
  // the caller gets the position and size even though nothing is drawn.
  if (s && (!s->pixels || s->depth != 24)) s = nullptr;
  if (!s) LogWrite(e.log, LogLevel::kWarn, "grph_lib 35: window %d has no 24-bit surface; nothing drawn", win);

  if (LooksLikeBmp(file)) {
    Dib d;
    if (!BmpFailure(e, name, ReadBmpFile(file, DibUse::kIndexed8, &d))) return false;
    *placed = {0, 0, d.width, d.height};
    if (!s) return true;
    Canvas c(*s);
    // A bitmap goes to the top-left corner, so placement, x and y play no part in this branch.
    const PixelRect r = DrawDibIndices(d, c.t);
    PicturePalette p;
    DibPalette(d, &p);
    // A BMP has no transparent index of its own.
    Convert(c, p, key >= 0 ? key : -1, r, *s);
    PaintRect(e, win, r.x, r.y, r.w, r.h);
    return true;
  }

  GrphHeader h;
  if (!ReadGrph256Header(file, &h)) {
    LogWrite(e.log, LogLevel::kWarn, "grph_lib 35: %s is shorter than its header", Cp932ToUtf8(name).c_str());
    ErrorBox2(e, name, " の画像が壊れています", kWarnOk);
    return false;
  }
  // Replaces x and y with the final position, which both *placed and the drawing below rely on.
  PlaceGrph(placement, h, &x, &y);
  *placed = {x, y, static_cast<int32_t>(h.width), static_cast<int32_t>(h.height)};
  if (!s) return true;
  Canvas c(*s);
  PixelRect r;
  // Truncated data is only logged; what was decoded is still converted and shown, and the load
  // succeeds.
  if (DrawGrph256(file, h, c.t, x, y, -1, 0, &r) == GrphStatus::kTruncated)
    LogWrite(e.log, LogLevel::kWarn, "grph_lib 35: %s: the picture data ends early", Cp932ToUtf8(name).c_str());
  // Transparency is applied at this step, when the finished indices are turned into colours, and
  // not while they are decoded.
  Convert(c, h.palette, Grph256Transparent(key, h, 0), r, *s);
  PaintRect(e, win, r.x, r.y, r.w, r.h);
  return true;
}
